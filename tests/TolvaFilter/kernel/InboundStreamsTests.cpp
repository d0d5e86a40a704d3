// Inbound bytes rebuilt from packet copies: datagrams in turn, TCP streams in sequence order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/InboundStreams.h"
#include "support/InertFlow.h"
#include "support/QuietDelegate.h"

namespace tolva {
namespace {

// Feeds hand-built IPv4 packets to an InboundStreams and checks which payload bytes come out, at
// which offsets, and when a flow stops being watched. packet() builds the bytes and inboundTuple()
// parses the same layout into the key given to watch(), which the tests call before passing copies
// to copied(). The Reader handed over with each copy records what it is given, and its answer
// decides whether reading goes on. Times are plain numbers chosen by the tests, so nothing waits
// on a clock.
constexpr std::uint8_t syn = 0x02, ack = 0x10, fin = 0x01;

// An IPv4 packet from 10.77.0.2:53 to 10.77.0.1:40000 carrying `payload`, with two bytes of
// Ethernet padding after it that the IP length leaves out.
std::vector<std::uint8_t> packet(std::uint8_t protocol, std::uint32_t sequence, std::uint8_t flags,
                                 const std::string& payload) {
    const std::size_t transport = protocol == 6 ? 20 : 8;
    // The length the IP header states: a UDP packet carrying "first" gives 20 + 8 + 5 = 33, while
    // the returned vector holds 35 bytes.
    const std::size_t length = 20 + transport + payload.size();
    // The IP header fills bytes 0 to 19, its checksum left zero; the two ports follow, placed
    // alike in TCP and UDP.
    std::vector<std::uint8_t> bytes = {0x45,
                                       0,
                                       static_cast<std::uint8_t>(length >> 8),
                                       static_cast<std::uint8_t>(length),
                                       0,
                                       0,
                                       0x40,
                                       0,
                                       64,
                                       protocol,
                                       0,
                                       0,
                                       10,
                                       77,
                                       0,
                                       2,
                                       10,
                                       77,
                                       0,
                                       1,
                                       0x00,
                                       0x35,
                                       0x9c,
                                       0x40};
    if (protocol == 6) {
        // The other 16 bytes of the TCP header. 0x50 states a header of five 32-bit words, so the
        // payload must follow directly, without options.
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>(sequence >> 24), static_cast<std::uint8_t>(sequence >> 16),
                                   static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence), 0, 0,
                                   0, 0, 0x50, flags, 0xff, 0xff, 0, 0, 0, 0});
    } else {
        // The UDP length counts its own 8-byte header, 13 for "first"; a zero checksum means none
        // was computed.
        bytes.insert(bytes.end(), {static_cast<std::uint8_t>((8 + payload.size()) >> 8),
                                   static_cast<std::uint8_t>(8 + payload.size()), 0, 0});
    }
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    bytes.insert(bytes.end(), {0xee, 0xee});
    return bytes;
}

// Keeps what it is handed as "offset:text" and answers with `answer`.
struct Reader final : testing::QuietDelegate {
    std::vector<std::string> read;
    int completes = 0;
    // Asks for more after each piece, so a flow stays watched unless a test changes the answer.
    DataVerdict answer = DataVerdict::passAndPeek(0, 4096);

    DataVerdict handleInboundData(const SourceFlow&, std::uint64_t offset,
                                  std::span<const std::uint8_t> bytes) override {
        // One entry a call, so the tests also see how the bytes were divided between calls.
        read.push_back(std::to_string(offset) + ":" + std::string(bytes.begin(), bytes.end()));
        return answer;
    }
    DataVerdict handleInboundDataComplete(const SourceFlow&) override {
        ++completes;
        return {};
    }
    void handleReport(const FlowReport&) override {}
};

// Addresses and ports are fixed in packet(), so this tuple fits its packets of the same protocol
// whatever their sequence, flags or payload.
PacketTuple inboundTuple(std::uint8_t protocol) { return *PacketTuple::parse(packet(protocol, 0, 0, "")); }

TEST(InboundStreamsTest, DatagramsFollowEachOtherAndOtherFlowsAreNotRead) {
    InboundStreams streams;
    Reader reader;
    streams.watch(inboundTuple(17), std::make_shared<testing::InertFlow>(), 0);
    streams.copied(packet(17, 0, 0, "first"), 1, reader);
    streams.copied(packet(17, 0, 0, "second"), 2, reader);
    auto other = packet(17, 0, 0, "other");
    other[19] = 9;  // to another address of this machine
    streams.copied(other, 3, reader);
    // "second" starts at 5, the length of "first"; counting the padding would make it 7.
    EXPECT_EQ(reader.read, (std::vector<std::string>{"0:first", "5:second"}));
}

TEST(InboundStreamsTest, TcpBytesArriveInSequenceOrderOnceEach) {
    InboundStreams streams;
    Reader reader;
    streams.watch(inboundTuple(6), std::make_shared<testing::InertFlow>(), 0);
    const std::uint32_t isn = 0xFFFF'FFF0;  // the offsets cross the sequence numbers' wrap
    // The SYN takes one sequence number itself, so offset 0 is isn + 1.
    streams.copied(packet(6, isn, syn | ack, ""), 0, reader);
    // Starts at sequence 0xFFFFFFFB: five of its bytes lie before the wrap and five after.
    streams.copied(packet(6, isn + 1 + 10, ack, "klmnopqrst"), 0, reader);  // early: waits
    EXPECT_TRUE(reader.read.empty());
    streams.copied(packet(6, isn + 1, ack, "abcdefghij"), 0, reader);
    // Covers offsets 5 to 22, of which those up to 19 were already handed over, leaving "uvw" at
    // 20.
    streams.copied(packet(6, isn + 1 + 5, ack, "fghijklmnopqrstuvw"), 0, reader);  // partly seen
    streams.copied(packet(6, isn + 1, ack, "abcdefghij"), 0, reader);              // retransmitted
    EXPECT_EQ(reader.read, (std::vector<std::string>{"0:abcdefghij", "10:klmnopqrst", "20:uvw"}));
    // The 23 bytes read end at isn + 23, so this FIN is next in sequence and ends the stream.
    streams.copied(packet(6, isn + 24, fin | ack, ""), 0, reader);
    EXPECT_EQ(reader.completes, 1);
    EXPECT_EQ(streams.watched(), 0u);
}

TEST(InboundStreamsTest, ReadingEndsWhenTheFilterLetsTheRestPassOrTheFlowFallsSilent) {
    InboundStreams streams({.idle = 60});
    Reader reader;
    streams.watch(inboundTuple(17), std::make_shared<testing::InertFlow>(), 0);
    reader.answer = DataVerdict::allow();
    streams.copied(packet(17, 0, 0, "answer"), 1, reader);
    streams.copied(packet(17, 0, 0, "later"), 2, reader);
    EXPECT_EQ(reader.read, (std::vector<std::string>{"0:answer"}));
    EXPECT_EQ(streams.watched(), 0u);

    streams.watch(inboundTuple(6), std::make_shared<testing::InertFlow>(), 10);
    // Watched since 10, the flow has been silent for 59 here and for 61 at the next call, either
    // side of the limit of 60.
    streams.forgetIdle(69);
    EXPECT_EQ(streams.watched(), 1u);
    streams.forgetIdle(71);
    EXPECT_EQ(streams.watched(), 0u);
}

}  // namespace
}  // namespace tolva
