/*
 * Checks how neighbour listings become pairs of IP and hardware address. Each line is parsed by
 * itself, and lines without a usable unicast address are left out without an error. Addresses are
 * normalized to six upper-case, two-digit octets, so listings from different sources can be
 * compared directly. The kernel's table takes the same path, after NeighbourCache has rewritten it
 * as a listing that the parser understands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NeighbourCache.h"
#include "lan/ARPTable.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

using Entries = std::vector<ARPEntry>;

// Entries are compared as whole lists, so a line that is wrongly accepted fails the test just as a
// missing one does.
TEST(ARPTable, ParsesUsableNeighbourLines) {
    const std::pair<std::string, Entries> cases[] = {
        {"? (192.168.1.1) at 0:11:22:33:44:55 on en0 ifscope [ethernet]", {{"192.168.1.1", "00:11:22:33:44:55"}}},
        {"router.lan (10.0.0.1) at a:b:c:d:e:f on en1 ifscope [ethernet]", {{"10.0.0.1", "0A:0B:0C:0D:0E:0F"}}},
        {"? (10.0.0.9) at da:a1:19:0:0:1 on en0", {{"10.0.0.9", "DA:A1:19:00:00:01"}}},  // locally administered
        {"? (192.168.1.7) at (incomplete) on en0 ifscope [ethernet]", {}},
        {"? (192.168.1.7) at <incomplete> on eth0", {}},
        {"? (192.168.1.255) at ff:ff:ff:ff:ff:ff on en0 ifscope [ethernet]", {}},      // broadcast
        {"? (224.0.0.251) at 1:0:5e:0:0:fb on en0 ifscope permanent [ethernet]", {}},  // multicast
        {"? (10.0.0.4) at 00:00:00:00:00:00 [ether] on eth0", {}},                     // no address yet
        {"? (10.0.0.2) at 0:1b:2c:d:e on en0", {}},                                    // five octets
        {"? (10.0.0.2) at 001:1b:2c:3d:4e:5f on en0", {}},                             // a three-digit octet
        {"Address HWtype HWaddress Flags Mask Iface", {}},
        {"", {}},
        // Order kept, nothing merged, empty lines skipped.
        {"? (10.0.0.3) at AA:bb:Cc:1:2:3 on en0\n\n? (10.0.0.3) at aa:BB:cC:01:02:03 on en1\n",
         {{"10.0.0.3", "AA:BB:CC:01:02:03"}, {"10.0.0.3", "AA:BB:CC:01:02:03"}}},
    };
    for (const auto& [output, entries] : cases) EXPECT_EQ(ARPTable::parse(output), entries) << output;
}

TEST(ARPTable, NormalizesSixOctetAddresses) {
    // The count is taken after empty pieces are dropped, and must be exactly six with at most two
    // digits each. So "0:1b::2c:3d:4e:5f" has seven pieces, one of them empty, and passes, while
    // "001" fails for its length although its value would fit.
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"0:1b:2c:d:e:f", "00:1B:2C:0D:0E:0F"},
        {"0:1b::2c:3d:4e:5f", "00:1B:2C:3D:4E:5F"},  // empty pieces are dropped
        {":0:1:2:3:4:5:", "00:01:02:03:04:05"},
        {"zz:1:2:3:4:5", "00:01:02:03:04:05"},  // not hexadecimal: 0
        {"0:1:2:3:4", std::nullopt},
        {"0:1:2:3:4:5:6", std::nullopt},
        {"001:1b:2c:3d:4e:5f", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [raw, normalized] : cases) EXPECT_EQ(ARPTable::normalizeMAC(raw), normalized) << raw;
}

// Listed in the order of the captured files, not sorted by address. Both fixtures must hold these
// neighbours in this order, because the comparison is between vectors.
const Entries capturedNeighbours = {
    {"10.77.0.7", "B8:27:EB:12:34:56"},
    {"10.77.0.2", "00:1B:2C:0D:0E:0F"},
    {"10.77.0.5", "DA:A1:19:00:00:01"},
};

// One moment of a neighbour cache, as the arp tool printed it and as the kernel's table held it.
TEST(ARPTable, ToolListingAndKernelTableGiveTheSameNeighbours) {
    const auto fromTool = ARPTable::parse(testing::fixtureText("arp/arp-an.txt"));
    // The table has columns instead of the tool's sentences, so it is converted first and then
    // read by the same parser.
    const auto fromKernel =
        ARPTable::parse(platform::NeighbourCache::listingFromKernelTable(testing::fixtureText("arp/proc-net-arp.txt")));
    EXPECT_EQ(fromTool, capturedNeighbours);
    EXPECT_EQ(fromKernel, capturedNeighbours);
}

}  // namespace
}  // namespace tolva
