/*
 * Reads the start of a raw IP packet and turns it into a value that can be compared, hashed,
 * printed and turned round. The work is in locate, which checks lengths before it reads the fields
 * they cover and gives back both the tuple and the transport offset; parse is the same walk with
 * the offset dropped. Address bytes that IPv4 does not use stay zero, so equality and hash can
 * take all sixteen.
 */
#include "kernel/PacketTuple.h"

#include <arpa/inet.h>

#include <utility>

#include "foundation/ByteReader.h"
#include "foundation/Hashing.h"

namespace tolva {
namespace {

constexpr std::uint8_t tcp = 6;
constexpr std::uint8_t udp = 17;
constexpr std::uint8_t udpLite = 136;
constexpr std::uint8_t icmp = 1;
constexpr std::uint8_t icmpV6 = 58;
constexpr std::uint8_t echoRequest = 8;
constexpr std::uint8_t echoRequestV6 = 128;

// The caller checks the length first, since a subspan past the end is undefined behaviour. Bytes
// 0x01 0xBB read as 443.
std::uint16_t bigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bigEndian(bytes.subspan(at, 2)));
}

std::string addressText(PacketTuple::Family family, const std::array<std::uint8_t, 16>& address) {
    char text[INET6_ADDRSTRLEN] = {};
    const int af = family == PacketTuple::Family::ipv4 ? AF_INET : AF_INET6;
    ::inet_ntop(af, address.data(), text, sizeof text);
    return text;
}

}  // namespace

std::string PacketTuple::sourceAddress() const { return addressText(family, source); }

std::string PacketTuple::destinationAddress() const { return addressText(family, destination); }

PacketTuple PacketTuple::reversed() const {
    auto other = *this;
    std::swap(other.source, other.destination);
    std::swap(other.sourcePort, other.destinationPort);
    return other;
}

std::optional<PacketTuple> PacketTuple::parse(std::span<const std::uint8_t> packet) {
    auto located = locate(packet);
    if (!located) return std::nullopt;
    return located->tuple;
}

std::optional<PacketTuple::Located> PacketTuple::locate(std::span<const std::uint8_t> packet) {
    if (packet.empty()) return std::nullopt;
    PacketTuple tuple;
    std::size_t transport = 0;
    const int version = packet[0] >> 4;
    if (version == 4) {
        // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes, the smallest legal
        // header, and 0x46 gives 24 with options.
        const std::size_t headerLength = (packet[0] & 0x0F) * 4u;
        if (headerLength < 20 || packet.size() < headerLength) return std::nullopt;
        // The mask keeps the fragment offset and drops the flags. A first fragment (0x2000, offset
        // 0) passes; one with a non-zero offset has no transport header where the ports would be
        // read.
        const bool laterFragment = (bigEndian16(packet, 6) & 0x1FFF) != 0;
        if (laterFragment) return std::nullopt;
        tuple.family = Family::ipv4;
        tuple.protocol = packet[9];
        std::copy_n(packet.begin() + 12, 4, tuple.source.begin());
        std::copy_n(packet.begin() + 16, 4, tuple.destination.begin());
        transport = headerLength;
    } else if (version == 6) {
        if (packet.size() < 40) return std::nullopt;
        tuple.family = Family::ipv6;
        tuple.protocol = packet[6];
        std::copy_n(packet.begin() + 8, 16, tuple.source.begin());
        std::copy_n(packet.begin() + 24, 16, tuple.destination.begin());
        transport = 40;
    } else {
        return std::nullopt;
    }
    if (tuple.protocol == icmp || tuple.protocol == icmpV6) {
        // Type, code, checksum, then the echo's identifier.
        const auto request = tuple.protocol == icmp ? echoRequest : echoRequestV6;
        // The length test comes first, so that packet[transport] is read only when it exists; six
        // bytes reach to the identifier's end.
        if (packet.size() < transport + 6 || packet[transport] != request) return std::nullopt;
        tuple.sourcePort = bigEndian16(packet, transport + 4);
        return Located{tuple, transport};
    }
    if (tuple.protocol != tcp && tuple.protocol != udp && tuple.protocol != udpLite) return std::nullopt;
    // Four bytes are enough, as the two ports open the header in all three protocols.
    if (packet.size() < transport + 4) return std::nullopt;
    tuple.sourcePort = bigEndian16(packet, transport);
    tuple.destinationPort = bigEndian16(packet, transport + 2);
    return Located{tuple, transport};
}

std::size_t PacketTupleHash::operator()(const PacketTuple& tuple) const {
    std::size_t seed = 0;
    hashCombine(seed, static_cast<std::uint8_t>(tuple.family));
    hashCombine(seed, tuple.protocol);
    for (auto byte : tuple.source) hashCombine(seed, byte);
    for (auto byte : tuple.destination) hashCombine(seed, byte);
    hashCombine(seed, tuple.sourcePort);
    hashCombine(seed, tuple.destinationPort);
    return seed;
}

}  // namespace tolva
