/*
 * Reads JSON strings and numbers straight from the input bytes, and skips values nobody wants,
 * without building a document. Each reader starts at `at_`, checks the syntax as it goes and
 * leaves `at_` just past the value. Whatever it cannot represent exactly as the library would, or
 * finds malformed, ends in giveUp(), after which decodeOrError() starts again through the parsed
 * document. Strings without escapes are returned as views of the input; the others are built in
 * the shared `unescaped_` buffer.
 */
#include "json/JSONReader.h"

#include "json/JSONText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tolva::JSON {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Writes one to four bytes by the size of the code point: 0x20AC becomes E2 82 AC. It does not
// check for surrogates; escapedString() pairs or refuses them first.
void appendUTF8(std::string& text, char32_t codePoint) {
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        text.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

}  // namespace

// The view returned points into the input or, after an escape, into `unescaped_`, which the next
// escaped string overwrites. Callers copy the text before reading on.
std::string_view Reader::string() {
    if (peek() != '"') giveUp();
    const char* start = ++at_;
    for (const char* p = endOfPlainText(start, end_); p != end_; p = endOfPlainText(p, end_)) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            at_ = p + 1;
            return {start, p};
        }
        // The first escape ends the copy-free path; the text scanned so far is passed on so that
        // it need not be checked again.
        if (c == '\\') return escapedString(start, p);
        // JSON does not allow raw control characters inside a string.
        if (c < 0x20) giveUp();
        p = pastUTF8(p, end_);
        if (!p) giveUp();
    }
    giveUp();
}

std::string_view Reader::escapedString(const char* start, const char* escape) {
    // assign() also discards what an earlier string left in the buffer.
    unescaped_.assign(start, escape);
    const auto hexQuad = [&](const char* at) {
        if (end_ - at < 4) giveUp();
        unsigned value = 0;
        const auto [past, error] = std::from_chars(at, at + 4, value, 16);
        // from_chars stops at the first character that is no hexadecimal digit, so "12G4" ends
        // early and is refused here.
        if (error != std::errc() || past != at + 4) giveUp();
        return static_cast<char32_t>(value);
    };
    const char* p = escape;
    while (p != end_) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"') {
            at_ = p + 1;
            return unescaped_;
        }
        if (c < 0x20) giveUp();
        if (c >= 0x80) {
            const char* past = pastUTF8(p, end_);
            if (!past) giveUp();
            unescaped_.append(p, past);
            p = past;
            continue;
        }
        if (c != '\\') {
            unescaped_.push_back(static_cast<char>(c));
            ++p;
            continue;
        }
        // A backslash as the last byte has no character after it to read.
        if (end_ - p < 2) giveUp();
        const char kind = p[1];
        p += 2;
        switch (kind) {
            case '"': unescaped_.push_back('"'); break;
            case '\\': unescaped_.push_back('\\'); break;
            case '/': unescaped_.push_back('/'); break;
            case 'b': unescaped_.push_back('\b'); break;
            case 'f': unescaped_.push_back('\f'); break;
            case 'n': unescaped_.push_back('\n'); break;
            case 'r': unescaped_.push_back('\r'); break;
            case 't': unescaped_.push_back('\t'); break;
            case 'u': {
                // A hexadecimal digit may not carry a sign, which from_chars would not take anyway.
                char32_t codePoint = hexQuad(p);
                p += 4;
                // A low surrogate is valid only as the second half of a pair, so one met first is
                // refused.
                if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) giveUp();
                if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
                    if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u') giveUp();
                    const char32_t low = hexQuad(p + 2);
                    if (low < 0xDC00 || low > 0xDFFF) giveUp();
                    codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (low - 0xDC00);
                    // Passes the second escape whole: backslash, u and four digits.
                    p += 6;
                }
                appendUTF8(unescaped_, codePoint);
                break;
            }
            default: giveUp();
        }
    }
    giveUp();
}

Number Reader::number() {
    peek();
    const char* start = at_;
    const char* p = at_;
    const bool negative = p != end_ && *p == '-';
    if (negative) ++p;
    if (p == end_) giveUp();
    std::uint64_t magnitude = 0;
    // A leading zero stands alone, as JSON requires, so digits after it are not taken into the
    // number.
    if (*p == '0') {
        ++p;
    } else if (*p >= '1' && *p <= '9') {
        for (; p != end_ && isDigit(*p); ++p) {
            const auto digit = static_cast<unsigned>(*p - '0');
            // Beyond 64 bits the library holds a double: left to it.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) giveUp();
            magnitude = magnitude * 10 + digit;
        }
    } else {
        giveUp();
    }
    // A fraction or exponent makes it a double, read again from the first character, since the
    // magnitude alone cannot hold it.
    if (p != end_ && (*p == '.' || *p == 'e' || *p == 'E')) return floatingNumber(start);
    at_ = p;
    Number number;
    if (!negative) {
        number.unsignedValue = magnitude;
        return number;
    }
    // This is 2^63, the magnitude of the lowest signed value. It is one more than the highest, so
    // it cannot be cast and negated like the rest and gets its own case below.
    constexpr auto lowest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (magnitude > lowest) giveUp();
    number.kind = Number::Kind::signedInteger;
    number.signedValue =
        magnitude == lowest ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return number;
}

// Expects `start` at a number whose integer part number() has already checked, so those digits are
// only passed over.
Number Reader::floatingNumber(const char* start) {
    const char* p = start;
    if (*p == '-') ++p;
    while (p != end_ && isDigit(*p)) ++p;
    const auto digits = [&] {
        const char* first = p;
        while (p != end_ && isDigit(*p)) ++p;
        // At least one digit must follow a point or an exponent: "1." and "1e+" give up.
        if (p == first) giveUp();
    };
    if (p != end_ && *p == '.') {
        ++p;
        digits();
    }
    if (p != end_ && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end_ && (*p == '+' || *p == '-')) ++p;
        digits();
    }
    Number number;
    number.kind = Number::Kind::floating;
    // Correctly rounded, as the library's strtod is; out of range is left to the library.
    const auto [past, error] = std::from_chars(start, p, number.floatingValue);
    if (error != std::errc() || past != p || !std::isfinite(number.floatingValue)) giveUp();
    // Moved only once the conversion has succeeded.
    at_ = p;
    return number;
}

// Walks the value with the same readers that decode it, so malformed text gives up here too.
// Containers recurse, and empty ones have nothing to walk.
void Reader::skip() {
    switch (peek()) {
        case '{':
            if (beginObject()) {
                do {
                    key();
                    skip();
                } while (nextMember());
            }
            return;
        case '[':
            if (beginArray()) {
                do skip();
                while (nextElement());
            }
            return;
        case '"': string(); return;
        case 't':
        case 'f': boolean(); return;
        case 'n': null(); return;
        // Whatever starts no other kind of value must be a number; number() gives up if it is not.
        default: number();
    }
}

}  // namespace tolva::JSON
