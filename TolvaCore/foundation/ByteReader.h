#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace tolva {

// The unsigned big-endian number that `bytes` hold (at most eight of them). Parsers of network
// and file formats read every big-endian field here or through ByteReader, which checks lengths;
// callers of these checked theirs.
constexpr std::uint64_t bigEndian(std::span<const std::uint8_t> bytes) {
    std::uint64_t value = 0;
    for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
    return value;
}

// The same for a width known when compiling, read in one load: a tree walk reads one per level.
template <std::size_t Width>
requires(Width >= 1 && Width <= 8) std::uint64_t bigEndian(const std::uint8_t* bytes) {
    // Copied into the last bytes of the word; on a little-endian machine a swap puts them in order
    // at its low end.
    std::uint64_t value = 0;
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + (8 - Width), bytes, Width);
    if constexpr (std::endian::native == std::endian::little) value = std::byteswap(value);
    return value;
}

// Reads big-endian integers and byte runs from the front of a byte array. Every read checks the
// length first; a read that does not fit gives nothing and leaves the position unchanged.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0)
        : bytes_(bytes), offset_(offset <= bytes.size() ? offset : bytes.size()) {}

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }

    std::optional<std::uint8_t> u8() { return integer<std::uint8_t, 1>(); }
    std::optional<std::uint16_t> u16() { return integer<std::uint16_t, 2>(); }
    std::optional<std::uint32_t> u24() { return integer<std::uint32_t, 3>(); }
    std::optional<std::uint32_t> u32() { return integer<std::uint32_t, 4>(); }

    std::optional<std::span<const std::uint8_t>> take(std::size_t count) {
        if (count > remaining()) return std::nullopt;
        const auto run = bytes_.subspan(offset_, count);
        offset_ += count;
        return run;
    }

    bool skip(std::size_t count) { return take(count).has_value(); }

private:
    template <class Integer, std::size_t Width>
    std::optional<Integer> integer() {
        if (Width > remaining()) return std::nullopt;
        const auto value = static_cast<Integer>(bigEndian<Width>(bytes_.data() + offset_));
        offset_ += Width;
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
};

}  // namespace tolva
