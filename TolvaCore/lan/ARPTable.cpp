/*
 * Turns the text of an arp listing into address pairs. parse cuts the text into lines, lets one
 * ICU matcher search each of them, and hands the captured hardware address to normalizeMAC, whose
 * fixed upper-case form the two filters after it depend on. A line that fails at some step is
 * skipped and the rest still count; a matcher that cannot be created gives an empty list.
 */
#include "lan/ARPTable.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>

#include "foundation/Text.h"

namespace tolva::ARPTable {
namespace {

// Group 2 takes any run of hex digits and colons, since an octet may be printed with one digit;
// normalizeMAC checks the shape. A placeholder in brackets where the address should be does not
// match.
constexpr char16_t linePatternSource[] = u"\\(([0-9.]+)\\)\\s+at\\s+([0-9a-fA-F:]+)";

// Compiled once, on first use, and only read afterwards. A constant that does not compile is a
// programming error.
const icu::RegexPattern& linePattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString(linePatternSource), 0, parseError, status));
        if (U_FAILURE(status)) std::abort();
        return compiled;
    }();
    return *pattern;
}

// The text of capture group `group` of the matcher's current match; the matcher reads the
// line as UTF-8 in place, so its indexes are byte offsets into `line`.
std::string_view group(const icu::RegexMatcher& matcher, int group, std::string_view line) {
    UErrorCode status = U_ZERO_ERROR;
    const std::int64_t start = matcher.start64(group, status);
    const std::int64_t end = matcher.end64(group, status);
    if (U_FAILURE(status) || start < 0 || end < start) return {};
    return line.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// The kernel lists a neighbour it has not resolved yet with a hardware address of zeros.
bool isUnresolved(std::string_view mac) { return mac == "00:00:00:00:00:00"; }

// Expects the normalised form, because it reads exactly two characters. The lowest bit of the
// first octet marks a group: 01 and FF have it, 00 does not.
bool isGroupAddress(std::string_view mac) {
    unsigned firstOctet = 0;
    std::from_chars(mac.data(), mac.data() + 2, firstOctet, 16);
    return (firstOctet & 0x01) != 0;
}

}  // namespace

std::vector<ARPEntry> parse(std::string_view output) {
    std::vector<ARPEntry> entries;
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(linePattern().matcher(status));
    if (U_FAILURE(status)) return entries;
    UText line = UTEXT_INITIALIZER;
    for (std::size_t start = 0; start < output.size();) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string_view text = output.substr(start, end - start);
        start = end + 1;
        if (text.empty()) continue;
        // ICU calls do nothing when handed a failed status, so without this reset one bad line
        // would make the later ones fail too.
        status = U_ZERO_ERROR;
        utext_openUTF8(&line, text.data(), static_cast<std::int64_t>(text.size()), &status);
        if (U_FAILURE(status)) continue;
        matcher->reset(&line);
        if (!matcher->find()) continue;
        const std::string_view ip = group(*matcher, 1, text);
        const auto mac = normalizeMAC(group(*matcher, 2, text));
        if (ip.empty() || !mac || isUnresolved(*mac) || isGroupAddress(*mac)) continue;
        entries.push_back({std::string(ip), *mac});
    }
    utext_close(&line);
    return entries;
}

std::optional<std::string> normalizeMAC(std::string_view raw) {
    std::array<std::string_view, 6> pieces;
    std::size_t count = 0;
    const bool tooMany = text::anyNonEmptyPiece(raw, ":", [&](std::string_view piece) {
        if (count == pieces.size()) return true;
        pieces[count++] = piece;
        return false;
    });
    if (tooMany || count != pieces.size()) return std::nullopt;

    static constexpr char digits[] = "0123456789ABCDEF";
    std::string mac;
    mac.reserve(17);
    for (const auto piece : pieces) {
        if (piece.size() > 2) return std::nullopt;
        unsigned octet = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), octet, 16);
        // from_chars stops at the first bad character, so "1g" would leave 1; the whole piece must
        // be read or it counts as 0. With at most two digits the octet stays within 255, so both
        // halves are valid indexes into digits.
        if (error != std::errc() || end != piece.data() + piece.size()) octet = 0;
        if (!mac.empty()) mac += ':';
        mac += digits[octet >> 4];
        mac += digits[octet & 0xF];
    }
    return mac;
}

}  // namespace tolva::ARPTable
