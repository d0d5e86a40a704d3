#include "FuzzTarget.h"
#include "orders/CommandInterpreter.h"
#include "orders/OrderText.h"
#include "orders/TimePhrases.h"

// The phrase tables are built once, before any child forks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)tolva::CommandInterpreter::parseScheduled("don't let Chrome talk to doubleclick.net until 6pm");
    (void)tolva::CommandInterpreter::parseScheduled("block gambling at night");
    return 0;
}

// A typed order: its normal form is a fixed point, and reading it ends in a command or nothing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    // Orders are typed: a few lines at most.
    if (size > 4096) return 0;
    const auto order = fuzz::text(data, size);
    const std::string normalized = CommandInterpreter::normalize(order);
    fuzz::require(CommandInterpreter::normalize(normalized) == normalized, "normalising normalised text keeps it");
    (void)CommandInterpreter::parseScheduled(order);
    return 0;
}
