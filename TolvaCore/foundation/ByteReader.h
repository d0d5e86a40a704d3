#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tolva {

// Reads big-endian integers and byte runs from the front of a byte array. Every read checks the
// length first; a read that does not fit gives nothing and leaves the position unchanged.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t offset = 0)
        : bytes_(bytes), offset_(offset <= bytes.size() ? offset : bytes.size()) {}

    std::size_t offset() const { return offset_; }
    std::size_t remaining() const { return bytes_.size() - offset_; }

    std::optional<std::uint8_t> u8() { return integer<std::uint8_t>(1); }
    std::optional<std::uint16_t> u16() { return integer<std::uint16_t>(2); }
    std::optional<std::uint32_t> u24() { return integer<std::uint32_t>(3); }
    std::optional<std::uint32_t> u32() { return integer<std::uint32_t>(4); }

    std::optional<std::span<const std::uint8_t>> take(std::size_t count) {
        if (count > remaining()) return std::nullopt;
        const auto run = bytes_.subspan(offset_, count);
        offset_ += count;
        return run;
    }

    bool skip(std::size_t count) { return take(count).has_value(); }

private:
    template <class Integer>
    std::optional<Integer> integer(std::size_t width) {
        if (width > remaining()) return std::nullopt;
        Integer value = 0;
        for (std::size_t i = 0; i < width; ++i) value = static_cast<Integer>((value << 8) | bytes_[offset_ + i]);
        offset_ += width;
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_;
};

}  // namespace tolva
