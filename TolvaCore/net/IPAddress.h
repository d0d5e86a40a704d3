#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tolva {

// One IPv4 or IPv6 address in network byte order. IPv4-mapped IPv6 texts become IPv4 addresses,
// so every comparison sees one form of an address.
class IPAddress {
public:
    enum class Family { v4, v6 };

    // The address written in `text` (surrounding spaces, brackets and an IPv6 zone allowed),
    // or nothing.
    static std::optional<IPAddress> parse(std::string_view text);
    static IPAddress v4(const std::array<std::uint8_t, 4>& bytes);
    // The 16 bytes as they are, as an IPv6 address (masking uses it: a masked range keeps its
    // family).
    static IPAddress v6(std::span<const std::uint8_t, 16> bytes);
    // IPv4 when the 16 bytes are an IPv4-mapped address (::ffff:a.b.c.d), else IPv6.
    static IPAddress unmapped(std::span<const std::uint8_t, 16> bytes);

    Family family() const { return family_; }
    // 4 bytes for v4, 16 for v6.
    std::span<const std::uint8_t> bytes() const { return {storage_.data(), family_ == Family::v4 ? 4u : 16u}; }
    int bitWidth() const { return family_ == Family::v4 ? 32 : 128; }

    // Dotted decimal for v4; lower-case groups with the longest zero run as "::" for v6.
    std::string description() const;
    // Local, private, shared-carrier and link-local addresses.
    bool isPrivate() const;

    friend bool operator==(const IPAddress&, const IPAddress&) = default;

private:
    IPAddress(Family family, const std::array<std::uint8_t, 16>& storage) : family_(family), storage_(storage) {}

    Family family_;
    std::array<std::uint8_t, 16> storage_;  // v4 uses the first four bytes; the rest stay zero
};

}  // namespace tolva

template <>
struct std::hash<tolva::IPAddress> {
    std::size_t operator()(const tolva::IPAddress& address) const noexcept;
};
