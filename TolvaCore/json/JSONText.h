#pragma once

// Scanning JSON string text, shared by the reader and the writer. Include only from json/ sources.

#include <bit>
#include <cstdint>
#include <cstring>

namespace tolva::JSON {

// The end of the well-formed UTF-8 sequence that starts at `p` (a byte of 0x80 or more), or
// nullptr. The ranges are those of the Unicode standard's table of well-formed sequences.
inline const char* pastUTF8(const char* p, const char* end) {
    const auto byteAt = [&](std::ptrdiff_t i) { return end - p > i ? static_cast<unsigned char>(p[i]) : 0; };
    const auto within = [](unsigned char byte, unsigned char low, unsigned char high) {
        return byte >= low && byte <= high;
    };
    const unsigned char lead = byteAt(0);
    unsigned char secondLow = 0x80, secondHigh = 0xBF;
    int length = 0;
    if (within(lead, 0xC2, 0xDF)) {
        length = 2;
    } else if (within(lead, 0xE0, 0xEF)) {
        length = 3;
        if (lead == 0xE0) secondLow = 0xA0;
        if (lead == 0xED) secondHigh = 0x9F;
    } else if (within(lead, 0xF0, 0xF4)) {
        length = 4;
        if (lead == 0xF0) secondLow = 0x90;
        if (lead == 0xF4) secondHigh = 0x8F;
    } else {
        return nullptr;
    }
    if (!within(byteAt(1), secondLow, secondHigh)) return nullptr;
    for (int i = 2; i < length; ++i) {
        if (!within(byteAt(i), 0x80, 0xBF)) return nullptr;
    }
    return p + length;
}

// The first byte from `p` that ends a run of plain string text: a quote, a backslash, a control
// character or the start of a multi-byte character. Eight bytes at a time while eight remain: in
// each test the lowest flagged byte is exact, as a borrow only runs up from a flagged byte.
inline const char* endOfPlainText(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
        const auto zeroBytes = [](std::uint64_t word) { return (word - ones) & ~word & highs; };
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t flagged = zeroBytes(word ^ (ones * '"')) | zeroBytes(word ^ (ones * '\\')) |
                                          ((word - ones * 0x20) & ~word & highs) | (word & highs);
            if (flagged) return p + std::countr_zero(flagged) / 8;
        }
    }
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
    }
    return p;
}

}  // namespace tolva::JSON
