/*
 * Checks that input which decodes as a ShieldSet survives a round trip: its encoding must decode
 * again and re-encode to equal bytes.
 */
#include "FuzzTarget.h"
#include "shields/ShieldSet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto set = ShieldSet::decode(fuzz::bytes(data, size));
    if (!set) return 0;
    const auto again = ShieldSet::decode(set->encode());
    fuzz::require(again.has_value() && again->encode() == set->encode(), "a decoded set encodes and reads back");
    return 0;
}
