/*
 * Splits a mask into single mark bits, and reads a mask from text so that both ways in meet the
 * same two-bit check.
 */
#include "kernel/MarkBits.h"

#include <charconv>

namespace tolva {

std::expected<MarkBits, std::string> MarkBits::fromMask(std::uint32_t mask) {
    // A number and its negative share only the lowest set bit: 0x700000 gives deny 0x100000, then
    // decided 0x200000 and peek 0x400000. Higher bits are ignored.
    const std::uint32_t deny = mask & -mask;
    const std::uint32_t rest = mask & ~deny;
    const std::uint32_t decided = rest & -rest;
    if (deny == 0 || decided == 0) return std::unexpected("a mark mask needs two bits");
    const std::uint32_t others = rest & ~decided;
    return MarkBits(deny, decided, others & -others);
}

std::expected<MarkBits, std::string> MarkBits::parse(std::string_view text) {
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t mask = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mask, base);
    // from_chars stops at the first character that is no digit, so "12x" is caught only by the end
    // check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::unexpected("not a mark mask: " + std::string(text));
    }
    return fromMask(mask);
}

}  // namespace tolva
