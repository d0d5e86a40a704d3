#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// What the LZFSE decoder and encoder share: block magics and little-endian fields.
namespace tolva::LZFSE::format {

// "bvx$", "bvx-", "bvx1", "bvx2" and "bvxn" read as little-endian numbers.
inline constexpr std::uint32_t endOfStreamMagic = 0x24787662;
inline constexpr std::uint32_t rawMagic = 0x2d787662;
inline constexpr std::uint32_t fseV1Magic = 0x31787662;
inline constexpr std::uint32_t fseV2Magic = 0x32787662;
inline constexpr std::uint32_t lzvnMagic = 0x6e787662;

inline std::uint64_t loadLittleEndian(const std::uint8_t* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}
inline std::uint32_t load32(const std::uint8_t* bytes) {
    return static_cast<std::uint32_t>(loadLittleEndian(bytes, 4));
}
inline std::uint64_t load64(const std::uint8_t* bytes) { return loadLittleEndian(bytes, 8); }

inline void append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace tolva::LZFSE::format
