#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "NeighbourCache.h"
#include "RouteTable.h"
#include "lan/ARPTable.h"
#include "support/NeighbourNamespace.h"

namespace tolva::platform {
namespace {

using namespace std::chrono_literals;

using testing::NeighbourNamespace;
using testing::ParkedProcess;

TEST(NeighbourCache, KernelTableAndArpToolAgreeOnARealCache) {
    if (::geteuid() != 0) GTEST_SKIP() << "network namespaces need root";
    if (!std::filesystem::exists("/usr/sbin/arp") || !std::filesystem::exists("/usr/sbin/ip")) {
        GTEST_SKIP() << "needs net-tools and iproute2";
    }
    const NeighbourNamespace netns;
    ASSERT_TRUE(netns.ready());
    const ParkedProcess parked(netns.name());
    ASSERT_TRUE(parked.entered());
    const auto kernel = NeighbourCache::readKernelTable(parked.table("arp"));
    ASSERT_TRUE(kernel);
    const auto tool =
        NeighbourCache::runArpTool({"/usr/sbin/ip", "netns", "exec", netns.name(), "/usr/sbin/arp", "-an"});
    ASSERT_TRUE(tool) << tool.error().message();

    auto fromKernel = ARPTable::parse(*kernel);
    auto fromTool = ARPTable::parse(*tool);
    // Both list the table in the kernel's order; the incomplete neighbour and the broadcast one
    // are left out by both.
    EXPECT_EQ(fromKernel, fromTool);
    std::ranges::sort(fromKernel, {}, &ARPEntry::ip);
    const std::vector<ARPEntry> expected = {
        {"10.77.0.2", "00:1B:2C:0D:0E:0F"}, {"10.77.0.5", "DA:A1:19:00:00:01"}, {"10.77.0.7", "B8:27:EB:12:34:56"}};
    EXPECT_EQ(fromKernel, expected);
    EXPECT_EQ(RouteTable::readDefaultGateway(parked.table("route")), NeighbourNamespace::gateway);
}

TEST(NeighbourCache, ToolFailuresAreErrors) {
    EXPECT_FALSE(NeighbourCache::runArpTool({"/nonexistent/arp", "-an"}));
    EXPECT_FALSE(NeighbourCache::runArpTool({"/bin/sh", "-c", "echo partial; exit 3"}));
    // A tool that never ends by itself: only its time-out brings the answer.
    const auto slow = NeighbourCache::runArpTool({"/bin/sh", "-c", "echo started; exec sleep infinity"}, 200ms);
    ASSERT_FALSE(slow);
    EXPECT_EQ(slow.error(), std::make_error_code(std::errc::timed_out));
    EXPECT_EQ(NeighbourCache::runArpTool({"/bin/echo", "? (10.0.0.1) at 0:1:2:3:4:5 on eth0"}).value_or(""),
              "? (10.0.0.1) at 0:1:2:3:4:5 on eth0\n");
    EXPECT_FALSE(NeighbourCache::readKernelTable("/nonexistent/arp"));
}

// Captured from /proc/net/route of machines with one, two and no default routes.
TEST(RouteTable, TheDefaultRouteOfLowestMetricGivesTheGateway) {
    constexpr const char* header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
         "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n",
         "192.168.0.1"},
        // Wi-Fi and a wired link: the lower metric wins, whichever comes first.
        {"wlan0\t00000000\tFE01A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
         "eth0\t00000000\t01004D0A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n",
         "10.77.0.1"},
        // A default route that is down, and one straight onto a link, name no gateway.
        {"eth0\t00000000\t0100A8C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
         "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         std::nullopt},
        {"", std::nullopt},
        {"eth0\t00000000\tnot-hex\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", std::nullopt},
    };
    for (const auto& [routes, gateway] : cases)
        EXPECT_EQ(RouteTable::defaultGateway(header + routes), gateway) << routes;
    EXPECT_FALSE(RouteTable::readDefaultGateway("/nonexistent/route"));
}

}  // namespace
}  // namespace tolva::platform
