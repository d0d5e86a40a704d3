// The kernel flow source's parts that need no privileges: packet tuples, remembered answers,
// mark bits, the versions of processes and the order in which verdicts leave.

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "kernel/DecisionMemory.h"
#include "kernel/MarkBits.h"
#include "kernel/PacketTuple.h"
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
