#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolva {

// The token by which a flow source names the process behind a flow: 32 bytes, eight unsigned
// 32-bit words in the machine's byte order. Word 5 is the process id and word 7 its version,
// the low 32 bits of the process's start time, which differs between two processes that held
// the same id one after the other; words 1 and 2 carry the user and group.
struct AuditToken {
    static constexpr std::size_t size = 32;

    std::int32_t pid = 0;
    std::int32_t pidVersion = 0;
    std::uint32_t uid = 0;
    std::uint32_t gid = 0;

    std::vector<std::uint8_t> bytes() const;
    // Nothing unless `bytes` holds exactly 32 bytes.
    static std::optional<AuditToken> read(std::span<const std::uint8_t> bytes);

    friend bool operator==(const AuditToken&, const AuditToken&) = default;
};

}  // namespace tolva
