#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>

#include "LoopbackListeners.h"
#include "support/LoopbackHTTPServer.h"

namespace tolva::platform {
namespace {

// Tables as this machine's kernel writes them: addresses as 32-bit words in little-endian order.
constexpr std::string_view ipv4Table =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
    "   0: 0100007F:2CAA 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 11 1\n"  // 127.0.0.1
    "   1: 00000000:2CAA 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        0 12 1\n"  // 0.0.0.0
    "   2: 0200007F:2CAA 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1001        0 13 1\n"  // 127.0.0.2
    "   3: 0100007F:2CAA 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1002        0 14 1\n"  // connected
    "   4: 0100007F:2CAB 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1003        0 15 1\n"  // other port
    "   5: 0100007F:2CAA 00000000:0000 0A 00000000:00000000\n";                                          // cut short
constexpr std::string_view ipv6Table =
    "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
    "tm->when retrnsmt   uid  timeout inode\n"
    "   0: 00000000000000000000000000000000:2CAA 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000   998        0 21 1\n"  // ::
    "   1: 0000000000000000FFFF00000100007F:2CAA 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000   999        0 22 1\n"  // ::ffff:127.0.0.1
    "   2: 00000000000000000000000001000000:2CAA 00000000000000000000000000000000:0000 0A 00000000:00000000 "
    "00:00000000 00000000  1004        0 23 1\n";  // ::1 is not 127.0.0.1

TEST(LoopbackListeners, FindsTheListenersThatAConnectionTo127001Reaches) {
    if constexpr (std::endian::native != std::endian::little)
        GTEST_SKIP() << "tables written for little-endian machines";
    // Port 11434 is 2CAA in hex and state 0A means listening. Rows 0 and 1 pass, in table order;
    // the others fail on address, state, port or the absent uid. The 0 is root's uid, not a
    // placeholder.
    EXPECT_EQ(loopbackListenersIn(ipv4Table, SocketTableFamily::ipv4, 11434), (std::vector<uid_t>{1000, 0}));
    EXPECT_EQ(loopbackListenersIn(ipv6Table, SocketTableFamily::ipv6, 11434), (std::vector<uid_t>{998, 999}));
    EXPECT_TRUE(loopbackListenersIn(ipv4Table, SocketTableFamily::ipv4, 80).empty());
    EXPECT_TRUE(loopbackListenersIn("", SocketTableFamily::ipv4, 11434).empty());
}

TEST(LoopbackListeners, ReadsTheKernelTablesOfThisMachine) {
    testing::LoopbackHTTPServer server;
    server.start();
    const ProcLoopbackListeners listeners;
    // The server listens within this process, so its socket belongs to the effective user. It must
    // still be running when the tables are read.
    const auto owners = listeners.owners(static_cast<std::uint16_t>(server.port()));
    ASSERT_TRUE(owners) << owners.error();
    EXPECT_EQ(*owners, (std::vector<uid_t>{::geteuid()}));

    // An unreadable table gives the errno value, which keeps a failed lookup distinct from a port
    // without listeners.
    const auto missing = ProcLoopbackListeners("/nonexistent").owners(11434);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), ENOENT);
}

}  // namespace
}  // namespace tolva::platform
