#include "rulelist/RuleFileEscapes.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva::RuleFile {
namespace {

constexpr std::size_t maximumHexDigits = 6;

// The length in bytes of the character at `offset` when it must be escaped, else 0: a backslash,
// a double quote, a control character, or U+2028 and U+2029, which end a line as a line feed does.
std::size_t escapedLength(std::string_view text, std::size_t offset) {
    if (text[offset] == '\\' || text[offset] == '"') return 1;
    return std::max(text::controlCharacterLength(text, offset), text::lineBreakLength(text, offset));
}

void appendEscape(std::string& out, std::string_view character) {
    switch (character.front()) {
        case '\\': out.append("\\\\"); return;
        case '"': out.append("\\\""); return;
        case '\n': out.append("\\n"); return;
        case '\r': out.append("\\r"); return;
        case '\t': out.append("\\t"); return;
        default: break;
    }
    const auto codePoint = unicode::firstCodePoint(character);
    out.append(fmt::format("\\u{{{:X}}}", static_cast<std::uint32_t>(codePoint.value_or(0xFFFD))));
}

// The code point of a "\u{…}" escape whose text after the "u" starts `rest`, and the bytes it
// takes there; nothing when it is not one.
std::optional<std::pair<char32_t, std::size_t>> unicodeEscape(std::string_view rest) {
    if (!rest.starts_with('{')) return std::nullopt;
    const auto close = rest.find('}');
    if (close == std::string_view::npos || close < 2 || close > maximumHexDigits + 1) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + close, value, 16);
    if (error != std::errc() || end != rest.data() + close) return std::nullopt;
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    return std::pair{static_cast<char32_t>(value), close + 1};
}

}  // namespace

void appendEscaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = escapedLength(text, i);
        if (length == 0) {
            ++i;
            continue;
        }
        out.append(text.substr(plain, i - plain));
        appendEscape(out, text.substr(i, length));
        i += length;
        plain = i;
    }
    out.append(text.substr(plain));
}

bool needsEscapes(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (escapedLength(text, i) != 0) return true;
    }
    return false;
}

std::string unescaped(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            result.push_back(text[i]);
            continue;
        }
        const char kind = text[++i];
        if (kind == 'n') {
            result.push_back('\n');
        } else if (kind == 'r') {
            result.push_back('\r');
        } else if (kind == 't') {
            result.push_back('\t');
        } else if (const auto escape = kind == 'u' ? unicodeEscape(text.substr(i + 1)) : std::nullopt) {
            unicode::appendUTF8(result, escape->first);
            i += escape->second;
        } else {
            result.push_back(kind);
        }
    }
    return result;
}

}  // namespace tolva::RuleFile
