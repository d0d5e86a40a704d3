/*
 * Reads range text into a masked network and a prefix length, and tests addresses by masking them
 * the same way. Parsing lets IPAddress read the address, brings the prefix to that address's
 * family, then clears the host bits, so that equality, hashing and containment compare plain
 * values.
 */
#include "net/CIDR.h"

#include <algorithm>
#include <charconv>

#include "foundation/Hashing.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

// Bits of the ::ffff:0:0/96 prefix that an IPv4-mapped range text counts.
constexpr int mappingPrefixBits = 96;

// A prefix length written as plain ASCII digits that fits a signed 64-bit integer.
std::optional<std::int64_t> parsePrefixLength(std::string_view text) {
    if (text.empty() || !std::ranges::all_of(text, text::isASCIIDigit)) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<CIDR> CIDR::parse(std::string_view text) {
    const auto pieces = text::splitKeepingEmpty(unicode::trimmingSpaces(text), '/');
    if (pieces.size() > 2) return std::nullopt;
    const auto address = IPAddress::parse(pieces[0]);
    if (!address) return std::nullopt;
    if (pieces.size() == 1) return CIDR{*address, address->bitWidth()};

    const auto given = parsePrefixLength(pieces[1]);
    if (!given) return std::nullopt;
    std::int64_t prefixLength = *given;
    if (address->family() == IPAddress::Family::v6) {
        if (prefixLength > 128) return std::nullopt;
    } else if (pieces[0].find(':') != std::string::npos) {
        // The address has already become IPv4, and only the colon shows that the prefix counts 128
        // bits: 104 becomes 8. Below 96 the range would reach outside the mapped addresses, which
        // no IPv4 prefix can express.
        if (prefixLength < mappingPrefixBits || prefixLength > 128) return std::nullopt;
        prefixLength -= mappingPrefixBits;
    } else if (prefixLength > 32) {
        return std::nullopt;
    }
    const int length = static_cast<int>(prefixLength);
    return CIDR{maskNetwork(*address, length), length};
}

IPAddress CIDR::maskNetwork(const IPAddress& address, int prefixLength) {
    std::array<std::uint8_t, 16> masked{};
    const auto bytes = address.bytes();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int bits = prefixLength - 8 * static_cast<int>(i);
        if (bits >= 8)
            masked[i] = bytes[i];
        else if (bits >= 1)
            masked[i] = static_cast<std::uint8_t>(bytes[i] & (0xFF << (8 - bits)));
    }
    if (address.family() == IPAddress::Family::v4) return IPAddress::v4({masked[0], masked[1], masked[2], masked[3]});
    return IPAddress::v6(masked);
}

std::string CIDR::description() const { return network.description() + "/" + std::to_string(prefixLength); }

bool CIDR::contains(const IPAddress& address) const {
    // A network with bits set beyond its prefix would hold no address, since a masked address
    // never equals it.
    return address.family() == network.family() && maskNetwork(address, prefixLength) == network;
}

}  // namespace tolva

std::size_t std::hash<tolva::CIDR>::operator()(const tolva::CIDR& range) const noexcept {
    std::size_t seed = std::hash<tolva::IPAddress>{}(range.network);
    tolva::hashCombine(seed, range.prefixLength);
    return seed;
}
