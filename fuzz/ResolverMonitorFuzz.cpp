#include "FuzzTarget.h"
#include "names/ResolverMonitor.h"

// One reply of the system resolver's monitor subscription.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)tolva::ResolverMonitor::mappingsOf(tolva::fuzz::text(data, size));
    return 0;
}
