/*
 * Parses the input as a blocklist and aborts on a returned name that the parser's own validity
 * check refuses; an empty result passes.
 */
#include "FuzzTarget.h"
#include "shields/BlocklistParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    for (const auto& name : BlocklistParser::parse(fuzz::text(data, size))) {
        fuzz::require(BlocklistParser::isValidListName(name), "every listed name is a valid name");
    }
    return 0;
}
