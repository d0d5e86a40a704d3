// Rebuilding a peeked connection's outbound bytes from its segments, and reading segments.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "kernel/OutboundStream.h"
#include "kernel/TCPSegment.h"

namespace tolva {
namespace {

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string textOf(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

TEST(OutboundStreamTest, PutsSegmentsInOrderAndTakesEachByteOnce) {
    struct Segment {
        std::uint32_t offset;
        std::string_view bytes;
        OutboundStream::Placement placement;
    };
    struct Case {
        const char* name;
        std::vector<Segment> segments;
        std::string unpassed;
    };
    using enum OutboundStream::Placement;
    const Case cases[] = {
        {"in order", {{0, "abc", buffered}, {3, "def", buffered}}, "abcdef"},
        {"early segment waits for the gap", {{3, "def", buffered}, {0, "abc", buffered}}, "abcdef"},
        {"gap not filled", {{0, "ab", buffered}, {4, "ef", buffered}}, "ab"},
        {"copy of a kept segment", {{0, "abc", buffered}, {1, "bc", known}}, "abc"},
        {"copy of an early segment", {{4, "ef", buffered}, {4, "e", known}, {0, "abcd", buffered}}, "abcdef"},
        {"overlap keeps the first bytes", {{0, "abc", buffered}, {1, "XYde", buffered}}, "abcde"},
        {"early overlaps joined", {{6, "gh", buffered}, {3, "defg", buffered}, {0, "abc", buffered}}, "abcdefgh"},
        {"before the stream", {{0xFFFFFFFE, "xyab", buffered}}, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sequence numbers wrap inside the stream: offset 0 sits just below 2^32.
        const std::uint32_t first = 0xFFFFFFF0;
        OutboundStream stream(first);
        for (const auto& segment : c.segments) {
            EXPECT_EQ(stream.add(first + segment.offset, bytesOf(segment.bytes)), segment.placement);
        }
        EXPECT_EQ(textOf(stream.unpassed()), c.unpassed);
        EXPECT_EQ(stream.passedOffset(), 0u);
    }
}

TEST(OutboundStreamTest, PassedBytesAreNotTakenAgain) {
    OutboundStream stream(1000);
    stream.add(1000, bytesOf("hello "));
    stream.add(1010, bytesOf("d!"));
    stream.pass(4);
    EXPECT_EQ(stream.passedOffset(), 4u);
    EXPECT_EQ(textOf(stream.unpassed()), "o ");
    EXPECT_EQ(stream.buffered(), 4u);  // "o " and the early "d!"

    // A retransmit of passed bytes only; one that brings some new bytes gives just those.
    EXPECT_EQ(stream.add(1000, bytesOf("hell")), OutboundStream::Placement::passed);
    EXPECT_EQ(stream.add(1002, bytesOf("llo worl")), OutboundStream::Placement::buffered);
    EXPECT_EQ(textOf(stream.unpassed()), "o world!");
    EXPECT_EQ(stream.endOffset(1006, 4), 10u);

    stream.pass(100);  // no more than there is
    EXPECT_EQ(stream.passedOffset(), 12u);
    EXPECT_TRUE(stream.unpassed().empty());
    EXPECT_EQ(stream.buffered(), 0u);
}

// An IPv4 TCP segment 10.77.0.1:40000 → 10.77.0.2:443 with 12 bytes of TCP options, carrying
// `payload`, sequence number 0x01020304; `padding` bytes follow the IP length.
std::vector<std::uint8_t> ipv4Segment(std::string_view payload, std::size_t padding = 0) {
    const std::size_t total = 20 + 32 + payload.size();
    const std::array<std::uint8_t, 20> ip = {0x45,
                                             0,
                                             static_cast<std::uint8_t>(total >> 8),
                                             static_cast<std::uint8_t>(total),
                                             0,
                                             0,
                                             0x40,
                                             0,
                                             64,
                                             6,
                                             0,
                                             0,
                                             10,
                                             77,
                                             0,
                                             1,
                                             10,
                                             77,
                                             0,
                                             2};
    const std::array<std::uint8_t, 20> tcp = {0x9c, 0x40, 0x01, 0xbb, 1,    2,    3, 4, 0, 0,
                                              0,    0,    0x80, 0x18, 0xfa, 0xf0, 0, 0, 0, 0};
    // Filled in place: GCC 12 under ThreadSanitizer takes growing a vector from a list for a
    // copy past its end.
    std::vector<std::uint8_t> packet(total + padding, 0xEE);
    std::ranges::copy(ip, packet.begin());
    std::ranges::copy(tcp, packet.begin() + 20);
    std::fill_n(packet.begin() + 40, 12, 1);  // options (NOPs)
    std::ranges::copy(payload, packet.begin() + 52);
    return packet;
}

TEST(TCPSegmentTest, ReadsSequenceFlagsAndPayload) {
    const auto packet = ipv4Segment("GET /", 6);
    const auto segment = TCPSegment::parse(packet);
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->sequence, 0x01020304u);
    EXPECT_EQ(segment->flags, 0x18);
    EXPECT_EQ(textOf(segment->payload), "GET /");  // the padding after the IP length is not data
    EXPECT_EQ(segment->tuple.destinationPort, 443);

    // A copy cut inside the TCP header, or a header length below the minimum, is no segment.
    EXPECT_FALSE(TCPSegment::parse(std::span(packet).first(40)));
    auto bad = packet;
    bad[20 + 12] = 0x40;
    EXPECT_FALSE(TCPSegment::parse(bad));
    // A copy shorter than the IP length gives what was copied.
    EXPECT_EQ(textOf(TCPSegment::parse(std::span(packet).first(20 + 32 + 3))->payload), "GET");
}

}  // namespace
}  // namespace tolva
