#include <vector>

#include "FuzzTarget.h"
#include "NeighbourCache.h"
#include "lan/ARPTable.h"

namespace {

// Every entry carries a normalised hardware address that is not a group address.
void requireUsable(const std::vector<tolva::ARPEntry>& entries) {
    for (const auto& entry : entries) {
        tolva::fuzz::require(tolva::ARPTable::normalizeMAC(entry.mac) == entry.mac, "an entry's address is normalised");
        const int firstOctet = std::stoi(entry.mac.substr(0, 2), nullptr, 16);
        tolva::fuzz::require((firstOctet & 0x01) == 0, "no group address is listed");
    }
}

}  // namespace

// The arp tool's listing and the kernel's table, whose host names and device names are not ours.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto input = fuzz::text(data, size);
    requireUsable(ARPTable::parse(input));
    requireUsable(ARPTable::parse(platform::NeighbourCache::listingFromKernelTable(input)));
    (void)ARPTable::normalizeMAC(input);
    return 0;
}
