// The driver's own test: a harness that reads the first byte of an empty input must fault, in
// the plain build as under the sanitizers, so that such a fault in a real harness is seen.
#include <signal.h>
#include <unistd.h>

#include "FuzzTarget.h"

namespace {

void faulted(int) {
    constexpr char note[] = "the read of an empty input faulted\n";
    (void)::write(STDOUT_FILENO, note, sizeof note - 1);
    ::_exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    struct sigaction action {};
    action.sa_handler = faulted;
    ::sigaction(SIGSEGV, &action, nullptr);
    ::sigaction(SIGBUS, &action, nullptr);
    const volatile std::uint8_t first = data[0];
    (void)first;
    tolva::fuzz::require(size > 0, "reading the first byte of an empty input faults");
    return 0;
}
