// The kernel flow source's parts that need no privileges: packet tuples, ping sockets, remembered answers,
// mark bits, the versions of processes and the order in which verdicts leave.

#include <gtest/gtest.h>

#include <array>
#include <future>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "kernel/DecisionMemory.h"
#include "kernel/MarkBits.h"
#include "kernel/PacketTuple.h"
#include "kernel/PingSockets.h"
#include "kernel/ProcessVersions.h"
#include "kernel/VerdictSender.h"
#include "support/SpawnedProcess.h"

namespace tolva {
namespace {

// A TCP SYN 10.77.0.1:40000 → 10.77.0.2:443 (IPv4 header with 4 bytes of options).
const std::vector<std::uint8_t> ipv4Syn = {
    0x46, 0x00, 0x00, 0x30, 0x12, 0x34, 0x40, 0x00, 0x40, 0x06, 0x00, 0x00, 10,   77,   0,    1,
    10,   77,   0,    2,    0x01, 0x01, 0x01, 0x00,                                                  // options
    0x9c, 0x40, 0x01, 0xbb, 0,    0,    0,    1,    0,    0,    0,    0,    0x50, 0x02, 0xfa, 0xf0,  // TCP
};

// A UDP datagram fd77::1:5353 → fd77::2:53.
std::vector<std::uint8_t> ipv6Udp() {
    std::vector<std::uint8_t> packet = {0x60, 0, 0, 0, 0, 8, 17, 64};
    for (int side = 1; side <= 2; ++side) {
        std::vector<std::uint8_t> address(16, 0);
        address[0] = 0xfd;
        address[1] = 0x77;
        address[15] = static_cast<std::uint8_t>(side);
        packet.insert(packet.end(), address.begin(), address.end());
    }
    packet.insert(packet.end(), {0x14, 0xe9, 0x00, 0x35, 0, 8, 0, 0});
    return packet;
}

TEST(PacketTupleTest, ReadsTheEndsOfTcpAndUdpPackets) {
    const auto tcp = PacketTuple::parse(ipv4Syn);
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->family, PacketTuple::Family::ipv4);
    EXPECT_EQ(tcp->protocol, 6);
    EXPECT_EQ(tcp->sourceAddress(), "10.77.0.1");
    EXPECT_EQ(tcp->destinationAddress(), "10.77.0.2");
    EXPECT_EQ(tcp->sourcePort, 40000);
    EXPECT_EQ(tcp->destinationPort, 443);

    const auto udp = PacketTuple::parse(ipv6Udp());
    ASSERT_TRUE(udp);
    EXPECT_EQ(udp->family, PacketTuple::Family::ipv6);
    EXPECT_EQ(udp->protocol, 17);
    EXPECT_EQ(udp->sourceAddress(), "fd77::1");
    EXPECT_EQ(udp->destinationAddress(), "fd77::2");
    EXPECT_EQ(udp->sourcePort, 5353);
    EXPECT_EQ(udp->destinationPort, 53);

    // UDP-Lite has UDP's ports; a ping's identifier stands for its source port, and it has no
    // destination port.
    auto lite = ipv6Udp();
    lite[6] = 136;
    auto ping = ipv4Syn;
    ping[9] = 1;
    ping[24] = 8;
    ping[28] = 0x12;
    ping[29] = 0x34;
    auto ping6 = ipv6Udp();
    ping6[6] = 58;
    ping6[40] = 128;
    const std::tuple<std::vector<std::uint8_t>, int, std::uint16_t, std::uint16_t> others[] = {
        {lite, 136, 5353, 53}, {ping, 1, 0x1234, 0}, {ping6, 58, 0x0008, 0}};
    for (const auto& [packet, protocol, source, destination] : others) {
        const auto tuple = PacketTuple::parse(packet);
        ASSERT_TRUE(tuple) << protocol;
        EXPECT_EQ(tuple->protocol, protocol);
        EXPECT_EQ(tuple->sourcePort, source);
        EXPECT_EQ(tuple->destinationPort, destination);
    }
}

// A ping socket in the kernel's list, as /proc/<thread>/net/icmp and icmp6 write them.
TEST(PingSocketTest, IsFoundByTheEchosIdentifierAndSource) {
    const std::string_view icmp =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer "
        "drops\n"
        "   43: 00000000:DCD5 00000000:0000 07 00000000:00000340 00:00000000 00000000     0        0 2395200 2 "
        "00000000aaa81c32 0\n"
        "   44: 02004D0A:1F90 00000000:0000 07 00000000:00000000 00:00000000 00000000 65534        0 2395300 2 "
        "00000000aaa81c33 0\n";
    PacketTuple echo;
    echo.protocol = 1;
    echo.source = {10, 77, 0, 2};
    const std::tuple<std::uint16_t, std::array<std::uint8_t, 4>, std::optional<std::uint64_t>> cases[] = {
        {0xDCD5, {10, 77, 0, 1}, 2395200},  // bound to no address
        {0x1F90, {10, 77, 0, 2}, 2395300},  // bound to the source
        {0x1F90, {10, 77, 0, 1}, std::nullopt},
        {0x0001, {10, 77, 0, 2}, std::nullopt},
    };
    for (const auto& [identifier, source, inode] : cases) {
        echo.sourcePort = identifier;
        std::copy(source.begin(), source.end(), echo.source.begin());
        const auto found = PingSocket::find(icmp, echo);
        EXPECT_EQ(found ? std::optional(found->inode) : std::nullopt, inode) << identifier;
    }
    echo.sourcePort = 0x1F90;
    EXPECT_EQ(PingSocket::find(icmp, echo)->uid, 65534u);

    const std::string_view icmp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
        "tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        "   44: 00000000000000000000000000000000:DCD6 00000000000000000000000000000000:0000 07 00000000:00000340 "
        "00:00000000 00000000     0        0 2395201 2 000000004ec2f7ce 0\n";
    PacketTuple echo6;
    echo6.family = PacketTuple::Family::ipv6;
    echo6.protocol = 58;
    echo6.sourcePort = 0xDCD6;
    EXPECT_EQ(PingSocket::find(icmp6, echo6)->inode, 2395201u);
}

TEST(PacketTupleTest, RefusesWhatItCannotRead) {
    auto laterFragment = ipv4Syn;
    laterFragment[7] = 0x10;
    auto icmp = ipv4Syn;
    icmp[9] = 1;
    const auto udp = ipv6Udp();
    auto shortHeaderLength = ipv4Syn;
    shortHeaderLength[0] = 0x44;
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        std::vector<std::uint8_t>(ipv4Syn.begin(), ipv4Syn.begin() + 26),  // ports cut off
        laterFragment,
        icmp,
        shortHeaderLength,
        std::vector<std::uint8_t>(udp.begin(), udp.begin() + 39),
        {0x50, 0, 0, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_FALSE(PacketTuple::parse(cases[i])) << "case " << i;
}

TEST(DecisionMemoryTest, AnswersUntilTheLifetimeEndsAndKeepsTheNewestAnswer) {
    DecisionMemory memory(120, 2);
    const auto a = *PacketTuple::parse(ipv4Syn);
    auto b = a, c = a;
    b.sourcePort = 40001;
    c.sourcePort = 40002;

    memory.remember(a, true, 0);
    EXPECT_EQ(memory.recall(a, 119.9), true);
    EXPECT_EQ(memory.recall(a, 120), std::nullopt);

    // Answered again: the newer answer and its own lifetime count.
    memory.remember(a, true, 200);
    memory.remember(a, false, 250);
    EXPECT_EQ(memory.recall(a, 330), false);

    // Past the capacity the oldest goes first.
    memory.remember(b, true, 260);
    memory.remember(c, true, 270);
    EXPECT_EQ(memory.size(), 2u);
    EXPECT_EQ(memory.recall(a, 271), std::nullopt);
    EXPECT_EQ(memory.recall(b, 271), true);
    EXPECT_EQ(memory.recall(c, 271), true);
}

// A TCP answer is its connection's: a retransmitted SYN carries the sequence number it was
// answered for; a new connection from the same port starts at another and is asked about.
TEST(DecisionMemoryTest, ATCPAnswerHoldsForItsOwnConnectionOnly) {
    DecisionMemory memory;
    const auto tuple = *PacketTuple::parse(ipv4Syn);
    memory.remember(tuple, false, 0, 1000);
    EXPECT_EQ(memory.recall(tuple, 1, 1000), false);
    EXPECT_EQ(memory.recall(tuple, 1, 2000), std::nullopt);
    // The next connection's answer replaces the last one's.
    memory.remember(tuple, true, 2, 2000);
    EXPECT_EQ(memory.recall(tuple, 3, 2000), true);
    EXPECT_EQ(memory.recall(tuple, 3, 1000), std::nullopt);
    // Datagrams have no sequence: their answer holds for the addresses.
    memory.remember(tuple, true, 4);
    EXPECT_EQ(memory.recall(tuple, 5, 3000), true);
    EXPECT_EQ(memory.recall(tuple, 5), true);
}

TEST(MarkBitsTest, TakesTwoBitsOfTheMaskAndKeepsTheRestOfAMark) {
    const auto marks = MarkBits::parse("0x30000");
    ASSERT_TRUE(marks) << marks.error();
    EXPECT_EQ(marks->deny(), 0x10000u);
    EXPECT_EQ(marks->decided(), 0x20000u);
    // A VPN's mark in the low bits survives; a stale deny bit of ours does not.
    EXPECT_EQ(marks->verdictMark(0xca6c | 0x10000, false), 0xca6cu | 0x20000);
    EXPECT_EQ(marks->verdictMark(0xca6c, true), 0xca6cu | 0x30000);

    EXPECT_EQ(MarkBits::parse("196608")->mask(), 0x30000u);
    for (const auto* bad : {"0x10000", "0", "", "0x", "12ab", "0x1ffffffff"}) EXPECT_FALSE(MarkBits::parse(bad)) << bad;
}

TEST(ProcessVersionsTest, RemembersLiveProcessesOnlyAndAtMostItsCapacity) {
    const platform::LinuxProcessCode proc;
    ProcessVersions versions(2);
    std::vector<std::unique_ptr<testing::SpawnedProcess>> sleepers;
    for (int i = 0; i < 3; ++i) {
        sleepers.push_back(std::make_unique<testing::SpawnedProcess>(std::vector<std::string>{"/bin/sleep", "60"}));
        const auto pid = sleepers.back()->pid();
        ASSERT_TRUE(proc.version(pid));
        EXPECT_EQ(versions.version(pid), proc.version(pid));
        EXPECT_EQ(versions.version(pid), proc.version(pid));  // from memory
    }
    EXPECT_EQ(versions.remembered(), 2u);

    // Once a process has ended, its id gives no version, remembered or not.
    const auto ended = sleepers.back()->pid();
    sleepers.back()->stop();
    EXPECT_EQ(versions.version(ended), std::nullopt);
    EXPECT_EQ(versions.remembered(), 1u);
}

TEST(VerdictSenderTest, SendsInlineWhenIdleAndNeverLetsAVerdictOvertakeOnesWaiting) {
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, bool>> sent;  // id, sent on the caller's thread
    std::promise<void> firstTaken, releaseFirst;
    auto release = releaseFirst.get_future().share();
    const auto caller = std::this_thread::get_id();
    {
        VerdictSender sender([&](const VerdictSender::Verdict& verdict) {
            if (verdict.id == 2) {
                // The sending thread holds this one until the test lets it go.
                firstTaken.set_value();
                release.wait();
            }
            std::lock_guard lock(mutex);
            sent.emplace_back(verdict.id, std::this_thread::get_id() == caller);
        });
        sender.send({.id = 1, .mark = 0x1}, false);  // nothing waits: sent at once, here
        {
            std::lock_guard lock(mutex);
            ASSERT_EQ(sent.size(), 1u);
        }
        sender.send({.id = 2, .mark = 0x1}, true);  // more packets wait: to the thread
        firstTaken.get_future().wait();
        sender.send({.id = 3, .mark = std::nullopt}, false);  // 2 is still being sent: behind it
        sender.send({.id = 4, .mark = 0x1}, false);
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(sent.size(), 1u);
        }
        releaseFirst.set_value();
    }  // what waits is sent before the sender goes
    EXPECT_EQ(sent, (std::vector<std::pair<std::uint32_t, bool>>{{1, true}, {2, false}, {3, false}, {4, false}}));
}

}  // namespace
}  // namespace tolva
