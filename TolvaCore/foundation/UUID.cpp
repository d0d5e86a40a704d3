/*
 * Creates UUIDs, converts them to and from their hyphenated text, and hashes them. Parsing takes
 * either case while writing gives upper case, so a lower-case text comes back changed though the
 * bytes are equal.
 */
#include "foundation/UUID.h"

#include <random>

namespace tolva {
namespace {

constexpr std::size_t uuidTextLength = 36;

// The value of each hexadecimal digit, either case; 0xFF for every other character. A table, as
// digits and letters mix at random in an identifier and a test per class would be mispredicted.
constexpr auto hexValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (int i = 0; i < 10; ++i) values['0' + i] = static_cast<std::uint8_t>(i);
    for (int i = 0; i < 6; ++i) {
        values['a' + i] = static_cast<std::uint8_t>(10 + i);
        values['A' + i] = static_cast<std::uint8_t>(10 + i);
    }
    return values;
}();

}  // namespace

UUID UUID::random() {
    // One generator per thread, seeded at its first use there, so calls need no lock.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t word = generator();
        for (std::size_t j = 0; j < 8; ++j) bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    // The masks keep the random low bits: 0xAB becomes 0x4B here, and 0xFF becomes 0xBF in byte 8.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return UUID(bytes);
}

std::optional<UUID> UUID::parse(std::string_view text) {
    // Checked first, since all the fixed indexes below rely on 36 characters.
    if (text.size() != uuidTextLength) return std::nullopt;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return std::nullopt;
    // Where each byte's two digits start.
    static constexpr std::array<std::uint8_t, 16> starts{0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    Bytes bytes{};
    unsigned invalid = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned high = hexValues[static_cast<unsigned char>(text[starts[i]])];
        const unsigned low = hexValues[static_cast<unsigned char>(text[starts[i] + 1])];
        // Valid digits never set a bit above 0x0F, while 0xFF does, so one test after the loop
        // covers all 32 digits without a branch for each.
        invalid |= high | low;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    if (invalid > 0x0F) return std::nullopt;
    return UUID(bytes);
}

std::string UUID::uuidString() const {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text(uuidTextLength, '-');
    std::size_t at = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        // The text starts out as all hyphens, so stepping over a position leaves one there: before
        // byte 4, `at` moves from 8 to 9.
        if (i == 4 || i == 6 || i == 8 || i == 10) ++at;
        text[at++] = digits[bytes_[i] >> 4];
        text[at++] = digits[bytes_[i] & 0x0F];
    }
    return text;
}

}  // namespace tolva

std::size_t std::hash<tolva::UUID>::operator()(const tolva::UUID& id) const noexcept {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        high = (high << 8) | id.bytes()[i];
        low = (low << 8) | id.bytes()[i + 8];
    }
    // The multiplication keeps equal halves from cancelling to zero in the XOR, and makes the
    // order of the halves count.
    return std::hash<std::uint64_t>{}(high ^ (low * 0x9e3779b97f4a7c15ULL));
}
