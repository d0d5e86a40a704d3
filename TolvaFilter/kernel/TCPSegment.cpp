/*
 * Cuts the payload out of a raw IP packet that may be only partly copied, for TCP, UDP and
 * UDP-Lite. Both parsers let PacketTuple::locate find the transport header, then bound the payload
 * by the bytes present and, where one applies, the length a header states. The spans they return
 * view the caller's buffer and live no longer than it.
 */
#include "kernel/TCPSegment.h"

#include <algorithm>

#include "foundation/ByteReader.h"

namespace tolva {
namespace {

constexpr std::uint8_t tcp = 6;
constexpr std::uint8_t udp = 17;
constexpr std::uint8_t udpLite = 136;
constexpr std::size_t ipv6HeaderLength = 40;
constexpr std::size_t udpHeaderLength = 8;

}  // namespace

std::optional<std::span<const std::uint8_t>> udpPayload(std::span<const std::uint8_t> packet) {
    const auto located = PacketTuple::locate(packet);
    if (!located || (located->tuple.protocol != udp && located->tuple.protocol != udpLite)) return std::nullopt;
    const std::size_t transport = located->transportOffset;
    if (packet.size() < transport + udpHeaderLength) return std::nullopt;
    // UDP-Lite's field is how much its checksum covers: the datagram runs to the packet's end.
    if (located->tuple.protocol == udpLite) return packet.subspan(transport + udpHeaderLength);
    // This length counts the 8 header bytes, so a smaller value would make the subtraction below
    // wrap. With the header at 20, a length of 20 and a 60-byte copy, the payload is bytes 28 to
    // 39.
    const std::size_t length = bigEndian(packet.subspan(transport + 4, 2));
    if (length < udpHeaderLength) return std::nullopt;
    const std::size_t end = std::min(packet.size(), transport + length);
    return packet.subspan(transport + udpHeaderLength, end - transport - udpHeaderLength);
}

std::optional<TCPSegment> TCPSegment::parse(std::span<const std::uint8_t> packet) {
    const auto located = PacketTuple::locate(packet);
    if (!located || located->tuple.protocol != tcp) return std::nullopt;
    const auto& tuple = located->tuple;
    const std::size_t transport = located->transportOffset;
    std::size_t end = packet.size();
    if (tuple.family == PacketTuple::Family::ipv4) {
        // A zero length is a large offloaded packet: the copy is all there is.
        if (const auto total = bigEndian(packet.subspan(2, 2)); total != 0) end = std::min<std::size_t>(end, total);
    } else {
        // Unlike IPv4's total, this length leaves out the fixed header: 32 here ends the packet at
        // 72.
        if (const auto payload = bigEndian(packet.subspan(4, 2)); payload != 0) {
            end = std::min<std::size_t>(end, ipv6HeaderLength + payload);
        }
    }
    if (packet.size() < transport + 20) return std::nullopt;
    // The high four bits count 32-bit words, options included: 0x80 gives 8 words, 32 bytes.
    const std::size_t headerLength = (packet[transport + 12] >> 4) * 4u;
    // Keeps the payload size from wrapping; equality is a segment without data.
    if (headerLength < 20 || end < transport + headerLength) return std::nullopt;
    TCPSegment segment;
    segment.tuple = tuple;
    segment.sequence = static_cast<std::uint32_t>(bigEndian(packet.subspan(transport + 4, 4)));
    segment.flags = packet[transport + 13];
    segment.payload = packet.subspan(transport + headerLength, end - transport - headerLength);
    return segment;
}

}  // namespace tolva
