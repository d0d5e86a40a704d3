/*
 * Builds a new index from the same input for each built-in feed, then queries it; no result is
 * checked.
 */
#include "FuzzTarget.h"
#include "threats/ThreatFeed.h"
#include "threats/ThreatIndex.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    for (const auto& feed : ThreatFeed::builtIn()) {
        ThreatIndex index;
        (void)index.build(fuzz::text(data, size), feed);
        (void)index.lookup(std::string("a.example"), std::string("192.0.2.1"));
    }
    return 0;
}
