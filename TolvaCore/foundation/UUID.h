#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tolva {

// A 128-bit identifier. Its text is the 8-4-4-4-12 hexadecimal form, written upper-case;
// either case is read.
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    // A fresh version-4 identifier from the system's random source.
    static UUID random();
    // The identifier written in `text`, or nothing when the text is not exactly that form.
    static std::optional<UUID> parse(std::string_view text);

    std::string uuidString() const;
    const Bytes& bytes() const { return bytes_; }

    friend constexpr auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_{};
};

}  // namespace tolva

template <>
struct std::hash<tolva::UUID> {
    std::size_t operator()(const tolva::UUID& id) const noexcept;
};
