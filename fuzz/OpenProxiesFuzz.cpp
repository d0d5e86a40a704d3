#include <string>

#include "FuzzTarget.h"
#include "foundation/Text.h"
#include "risk/IPv4Set.h"

namespace {

std::string dottedQuad(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

}  // namespace

// A downloaded open-proxy list in netset form.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto text = fuzz::text(data, size);
    const auto set = IPv4Set::parse(text);

    const auto intervals = set.ranges.ipv4Intervals();
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        fuzz::require(intervals[i].first <= intervals[i].last, "a range starts before it ends");
        if (i > 0) fuzz::require(intervals[i - 1].last + 1ull < intervals[i].first, "ranges are merged and ordered");
    }
    text::forEachNonEmptyLine(text, [&](std::string_view line) {
        if (const auto address = IPv4Set::parseIPv4(line)) {
            fuzz::require(set.ranges.containsIPv4(*address) && set.contains(line),
                          "every listed address is in the set");
        }
    });
    if (const auto address = IPv4Set::parseIPv4(text)) {
        fuzz::require(IPv4Set::parseIPv4(dottedQuad(*address)) == address, "an address reads back from its text");
    }
    return 0;
}
