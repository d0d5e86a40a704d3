/*
 * Turns address text and raw bytes into one stored form and back, and classes addresses by their
 * leading bytes. parse tries a dotted quad first and hands other text, stripped of its wrapping,
 * to inet_pton; 16-byte results go through unmapped, so an IPv4-mapped text ends as IPv4. The v4
 * and v6 factories fill the zeroed 16-byte storage that equality compares whole.
 */
#include "net/IPAddress.h"

#include <arpa/inet.h>

#include <algorithm>

#include "foundation/Hashing.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

bool isAddressCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' || c == ':';
}

// The bytes of `text` when it is exactly a dotted quad as inet_pton reads one: four decimal parts
// of at most 255, none with a leading zero; nothing otherwise (the full reading then decides).
std::optional<std::array<std::uint8_t, 4>> dottedQuad(std::string_view text) {
    std::array<std::uint8_t, 4> bytes{};
    std::size_t part = 0;
    unsigned value = 0;
    int digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            // A second digit after a lone 0 makes a leading zero: "0" passes, "01" does not.
            if (digits == 1 && value == 0) return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
            // Checked at each digit, so a long run of digits cannot overflow the value.
            if (value > 255) return std::nullopt;
            ++digits;
        } else if (c == '.' && digits > 0 && part < 3) {
            bytes[part++] = static_cast<std::uint8_t>(value);
            value = 0;
            digits = 0;
        } else {
            return std::nullopt;
        }
    }
    // Three dots must have closed three parts, and the fourth needs a digit: "1.2.3." ends with
    // none.
    if (part != 3 || digits == 0) return std::nullopt;
    bytes[3] = static_cast<std::uint8_t>(value);
    return bytes;
}

}  // namespace

std::optional<IPAddress> IPAddress::parse(std::string_view text) {
    // The usual text, a bare IPv4 address, is read in place: no trimming, copy or library call.
    if (const auto bytes = dottedQuad(text)) return v4(*bytes);
    text = unicode::trimmingSpaces(text);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    text = text.substr(0, text.find('%'));  // an IPv6 zone ("%en0") names an interface, not an address
    // This also refuses an embedded NUL, at which inet_pton would stop and accept the text before
    // it.
    if (text.empty() || !std::ranges::all_of(text, isAddressCharacter)) return std::nullopt;

    const std::string terminated(text);
    const bool hasColon = text.find(':') != std::string_view::npos;
    if (!hasColon && text.find('.') != std::string_view::npos) {
        std::array<std::uint8_t, 4> bytes{};
        if (inet_pton(AF_INET, terminated.c_str(), bytes.data()) != 1) return std::nullopt;
        return v4(bytes);
    }
    if (hasColon) {
        std::array<std::uint8_t, 16> bytes{};
        if (inet_pton(AF_INET6, terminated.c_str(), bytes.data()) != 1) return std::nullopt;
        return unmapped(bytes);
    }
    // Hex digits alone, such as "beef" or "1234", pass the character test but are no address.
    return std::nullopt;
}

IPAddress IPAddress::v4(const std::array<std::uint8_t, 4>& bytes) {
    std::array<std::uint8_t, 16> storage{};
    std::ranges::copy(bytes, storage.begin());
    return IPAddress(Family::v4, storage);
}

IPAddress IPAddress::unmapped(std::span<const std::uint8_t, 16> bytes) {
    const bool mapped = std::all_of(bytes.begin(), bytes.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                        bytes[10] == 0xFF && bytes[11] == 0xFF;
    if (mapped) return v4({bytes[12], bytes[13], bytes[14], bytes[15]});
    return v6(bytes);
}

IPAddress IPAddress::v6(std::span<const std::uint8_t, 16> bytes) {
    std::array<std::uint8_t, 16> storage{};
    std::ranges::copy(bytes, storage.begin());
    return IPAddress(Family::v6, storage);
}

std::string IPAddress::description() const {
    char buffer[INET6_ADDRSTRLEN] = {};
    // For v4, inet_ntop reads just the first four bytes of the storage.
    inet_ntop(family_ == Family::v4 ? AF_INET : AF_INET6, storage_.data(), buffer, sizeof buffer);
    return buffer;
}

bool IPAddress::isPrivate() const {
    const auto& b = storage_;
    if (family_ == Family::v4) {
        return b[0] == 0 || b[0] == 10 || b[0] == 127 ||
               (b[0] == 100 && b[1] >= 64 && b[1] <= 127) ||  // shared carrier-grade NAT space
               (b[0] == 169 && b[1] == 254) || (b[0] == 172 && b[1] >= 16 && b[1] <= 31) ||
               (b[0] == 192 && b[1] == 168);
    }
    // Matches :: and ::1, which differ in the last byte alone.
    const bool unspecifiedOrLoopback =
        std::all_of(b.begin(), b.begin() + 15, [](std::uint8_t x) { return x == 0; }) && b[15] <= 1;
    // The second test is fe80::/10, whose second byte runs from 80 to BF; FC and FD together are
    // fc00::/7.
    return unspecifiedOrLoopback || (b[0] == 0xFE && b[1] >= 0x80 && b[1] <= 0xBF) || b[0] == 0xFC || b[0] == 0xFD;
}

}  // namespace tolva

std::size_t std::hash<tolva::IPAddress>::operator()(const tolva::IPAddress& address) const noexcept {
    std::size_t seed = static_cast<std::size_t>(address.family());
    for (const auto byte : address.bytes()) tolva::hashCombine(seed, byte);
    return seed;
}
