#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared across the module. All work on bytes; callers that need Unicode
// classes use foundation/Unicode.h.
namespace tolva::text {

// Splits at every occurrence of `separator`, keeping empty pieces ("/a" gives "", "a").
inline std::vector<std::string> splitKeepingEmpty(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        pieces.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return pieces;
}

// Whether `test` holds for some non-empty piece of `text` between characters of `separators`,
// tried in order without copying.
template <class Test>
bool anyNonEmptyPiece(std::string_view text, std::string_view separators, Test&& test) {
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start && test(text.substr(start, stop - start))) return true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return false;
}

// Splits at every character of `separators`, dropping empty pieces.
inline std::vector<std::string> splitDroppingEmpty(std::string_view text, std::string_view separators) {
    std::vector<std::string> pieces;
    anyNonEmptyPiece(text, separators, [&](std::string_view piece) {
        pieces.emplace_back(piece);
        return false;
    });
    return pieces;
}

// The length in bytes of the line break that starts at `offset`: LF, VT, FF, CR, NEL (U+0085),
// LINE SEPARATOR (U+2028) or PARAGRAPH SEPARATOR (U+2029); 0 when none starts there. A CR LF
// pair is two breaks.
inline std::size_t lineBreakLength(std::string_view text, std::size_t offset) {
    const auto c = static_cast<unsigned char>(text[offset]);
    if (c == '\n' || c == '\v' || c == '\f' || c == '\r') return 1;
    const std::string_view rest = text.substr(offset);
    if (c == 0xC2 && rest.starts_with("\u0085")) return 2;
    if (c == 0xE2 && (rest.starts_with("\u2028") || rest.starts_with("\u2029"))) return 3;
    return 0;
}

// The length in bytes of the control character at `offset` (C0, DEL, or C1 written in UTF-8),
// or 0 when none starts there.
inline std::size_t controlCharacterLength(std::string_view text, std::size_t offset) {
    const auto c = static_cast<unsigned char>(text[offset]);
    if (c < 0x20 || c == 0x7F) return 1;
    if (c == 0xC2 && offset + 1 < text.size()) {
        const auto next = static_cast<unsigned char>(text[offset + 1]);
        if (next >= 0x80 && next <= 0x9F) return 2;
    }
    return 0;
}

inline bool containsControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (controlCharacterLength(text, i) != 0) return true;
    }
    return false;
}

// Calls `visit` with every non-empty line of `text`, in order, without copying. Lines end at the
// breaks of `lineBreakLength`, CR LF counting once; a last line without a break is kept.
template <class Visit>
void forEachNonEmptyLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t length = lineBreakLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') length = 2;
        if (i > start) visit(text.substr(start, i - start));
        i += length;
        start = i;
    }
    if (i > start) visit(text.substr(start));
}

// `text` without spaces and tabs at both ends.
inline std::string_view trimmingSpacesAndTabs(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

inline std::string joined(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string result;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) result.append(separator);
        result.append(pieces[i]);
    }
    return result;
}

// Every occurrence of `needle` replaced by `replacement`, found left to right without overlap; a
// replacement is never searched again.
inline void replaceAll(std::string& text, std::string_view needle, std::string_view replacement) {
    if (needle.empty()) return;
    for (auto at = text.find(needle); at != std::string::npos; at = text.find(needle, at + replacement.size()))
        text.replace(at, needle.size(), replacement);
}

// A page rather than a list or a record: the first character that is not blank (nor a byte-order
// mark) is "<", as in a sign-in page served where a download was expected.
inline bool looksLikeMarkup(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return first != std::string_view::npos && text[first] == '<';
}

inline bool isASCII(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline char lowercasedASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

inline std::string lowercasedASCII(std::string_view text) {
    std::string result(text);
    std::ranges::transform(result, result.begin(), [](char c) { return lowercasedASCII(c); });
    return result;
}

// Compares in place: header and protocol names are looked up on every request.
inline bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::ranges::equal(a, b, [](char x, char y) { return lowercasedASCII(x) == lowercasedASCII(y); });
}

inline bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isASCIIDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace tolva::text
