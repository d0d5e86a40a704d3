/*
 * Decodes Base64 strictly: a table built at compile time turns characters into six-bit values,
 * whole groups of four give three bytes, and a padded last group gives one or two.
 */
#include "foundation/Base64.h"

#include <array>

namespace tolva::Base64 {
namespace {

constexpr std::int8_t invalid = -1;

constexpr std::array<std::int8_t, 256> decodingTable() {
    std::array<std::int8_t, 256> table{};
    table.fill(invalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = std::int8_t(i);
    return table;
}

constexpr auto table = decodingTable();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // A non-empty text has at least four characters here, so the second to last exists.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    std::uint32_t group = 0;
    const std::size_t digits = text.size() - padding;
    for (std::size_t i = 0; i < digits; ++i) {
        const auto value = table[static_cast<unsigned char>(text[i])];
        // Also rejects "=" anywhere but in the counted padding, since it is not in the alphabet.
        if (value == invalid) return std::nullopt;
        group = (group << 6) | static_cast<std::uint32_t>(value);
        if (i % 4 == 3) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 16));
            bytes.push_back(static_cast<std::uint8_t>(group >> 8));
            bytes.push_back(static_cast<std::uint8_t>(group));
            group = 0;
        }
    }
    // The last group's digits beyond its bytes must be zero, so each text has one meaning.
    if (padding == 1) {
        // Three digits hold 18 bits, two more than two bytes need. "TWE=" gives 77 and 97; "TWF="
        // leaves a 1 in the spare bits and is refused.
        if (group & 0x3) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(group >> 10));
        bytes.push_back(static_cast<std::uint8_t>(group >> 2));
    } else if (padding == 2) {
        // Two digits hold 12 bits, four of them spare: "TQ==" gives 77, "TR==" is refused.
        if (group & 0xF) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(group >> 4));
    }
    return bytes;
}

}  // namespace tolva::Base64
