/*
 * Converts between process ids and the token's 32 bytes by copying whole words; words other than
 * these four are written as zero and ignored when read.
 */
#include "attribution/AuditToken.h"

#include <array>
#include <cstring>

namespace tolva {
namespace {

// Indexes count words, not bytes: word 5 starts at byte 20.
constexpr std::size_t uidWord = 1;
constexpr std::size_t gidWord = 2;
constexpr std::size_t pidWord = 5;
constexpr std::size_t pidVersionWord = 7;

}  // namespace

std::vector<std::uint8_t> AuditToken::bytes() const {
    std::array<std::uint32_t, size / 4> words{};
    words[uidWord] = uid;
    words[gidWord] = gid;
    words[pidWord] = static_cast<std::uint32_t>(pid);
    words[pidVersionWord] = static_cast<std::uint32_t>(pidVersion);
    std::vector<std::uint8_t> out(size);
    std::memcpy(out.data(), words.data(), size);
    return out;
}

std::optional<AuditToken> AuditToken::read(std::span<const std::uint8_t> bytes) {
    // Checked before the copy, which takes 32 bytes whatever the span holds.
    if (bytes.size() != size) return std::nullopt;
    std::array<std::uint32_t, size / 4> words{};
    // Copied rather than cast, as the span may not be aligned for words.
    std::memcpy(words.data(), bytes.data(), size);
    return AuditToken{.pid = static_cast<std::int32_t>(words[pidWord]),
                      .pidVersion = static_cast<std::int32_t>(words[pidVersionWord]),
                      .uid = words[uidWord],
                      .gid = words[gidWord]};
}

}  // namespace tolva
