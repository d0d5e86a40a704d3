#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolva {

// SHA-256 through libcrypto.
struct SHA256 {
    using Digest = std::array<std::uint8_t, 32>;

    static Digest digest(std::span<const std::uint8_t> bytes);
    static Digest digest(std::string_view text);
    // The digest as 64 lower-case hexadecimal digits.
    static std::string hexDigest(std::string_view text);
};

}  // namespace tolva
