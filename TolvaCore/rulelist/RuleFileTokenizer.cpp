/*
 * Splits one line of the rules file into tokens in a single pass from left to right, keeping
 * nothing between lines. A line that starts with "[" becomes one section token; in any other line,
 * what stands at the current position decides the form of the next token. The first malformed
 * piece fails the whole line. Escapes in quoted pieces are resolved here, so the parser works on
 * plain text.
 */
#include <unicode/utf8.h>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "rulelist/RuleFile.h"
#include "rulelist/RuleFileEscapes.h"
#include "rulelist/RuleFileMessages.h"

namespace tolva::RuleFile {
namespace {

constexpr std::string_view rightArrow = "\u2192";

std::unexpected<ParseError> failure(std::string_view message) {
    return std::unexpected(ParseError{std::string(message)});
}

// The length in bytes of the white-space code point at `offset`, or 0 when none starts there.
std::size_t whitespaceLength(std::string_view text, std::size_t offset) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte < 0x80) return byte == ' ' || (byte >= '\t' && byte <= '\r') ? 1 : 0;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto next = static_cast<int32_t>(offset);
    UChar32 c;
    // U8_NEXT moves `next` past the sequence and makes `c` negative for malformed UTF-8, so such
    // bytes count as no white space and stay in their word.
    U8_NEXT(bytes, next, static_cast<int32_t>(text.size()), c);
    if (c < 0 || !unicode::isWhitespace(static_cast<char32_t>(c))) return 0;
    return static_cast<std::size_t>(next) - offset;
}

// Where the double quote that closes the quoted text opened at `open` stands, or npos.
std::size_t closingQuote(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return std::string_view::npos;
}

// Expects a trimmed line starting with "[". Text after the closing bracket is not looked at.
std::expected<std::vector<Token>, ParseError> sectionLine(std::string_view line) {
    std::string_view body = line.substr(1);
    const auto close = body.find(']');
    if (close == std::string_view::npos) return failure(Messages::unclosedSection);
    const auto inside = text::trimmingSpacesAndTabs(body.substr(0, close));
    const auto space = inside.find(' ');
    if (space == std::string_view::npos) return failure(Messages::sectionNeedsValue);

    // `inside` is already trimmed, so something follows its first space and the value is never
    // empty.
    std::string_view value = text::trimmingSpacesAndTabs(inside.substr(space + 1));
    if (value.starts_with('"')) {
        // A quoted name may hold "]": the section ends at the first "]" after its closing quote.
        const std::size_t valueStart = static_cast<std::size_t>(value.data() - body.data());
        // For [group "a]b"] the first "]" is at 8 in `body`, which leaves the value as "a with its
        // quote open. Searching again from 6 finds the closing quote at 10 and the bracket at 11,
        // giving "a]b" whole.
        const std::size_t quote = closingQuote(body, valueStart);
        if (quote != std::string_view::npos) {
            const auto end = body.find(']', quote);
            if (end == std::string_view::npos) return failure(Messages::unclosedSection);
            value = text::trimmingSpacesAndTabs(body.substr(valueStart, end - valueStart));
        }
    }
    std::optional<std::string> name;
    // The size check keeps a lone quote, which both starts and ends the value, from passing as an
    // empty quoted name. Only a bare * leaves the name unset; a quoted one is a name.
    if (value.size() >= 2 && value.starts_with('"') && value.ends_with('"'))
        name = unescaped(value.substr(1, value.size() - 2));
    else if (value != "*")
        name = std::string(value);
    return std::vector<Token>{Token::section(unicode::lowercased(inside.substr(0, space)), std::move(name))};
}

}  // namespace

const std::string& Token::text() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    // kind() is the variant's index, so each std::get fits only while Kind and Case list their
    // entries in the same order.
    switch (kind()) {
        case Kind::word: return std::get<Word>(case_).text;
        case Kind::quoted: return std::get<Quoted>(case_).text;
        case Kind::identity: return std::get<Identity>(case_).text;
        case Kind::section:
        case Kind::arrow: return none;
    }
    return none;
}

std::expected<std::vector<Token>, ParseError> tokenize(std::string_view line) {
    if (text::trimmingSpacesAndTabs(line).starts_with('[')) return sectionLine(text::trimmingSpacesAndTabs(line));

    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (const auto space = whitespaceLength(line, i)) {
            i += space;
            continue;
        }
        const char c = line[i];
        // Reached only between tokens, so a "#" inside quotes or a closed identity is kept as
        // text.
        if (c == '#') break;
        if (c == '"') {
            const auto close = closingQuote(line, i);
            if (close == std::string_view::npos) return failure(Messages::unclosedQuote);
            tokens.push_back(Token::quoted(unescaped(line.substr(i + 1, close - i - 1))));
            i = close + 1;
        } else if (line.substr(i).starts_with("<\"")) {
            // A quoted identity, as the export writes one that holds ">", quotes or escapes.
            const auto close = closingQuote(line, i + 1);
            // The size test comes before the index: the closing quote may be the last character of
            // the line.
            if (close == std::string_view::npos || close + 1 == line.size() || line[close + 1] != '>')
                return failure(Messages::unclosedIdentity);
            tokens.push_back(Token::identity(unescaped(line.substr(i + 2, close - i - 2))));
            i = close + 2;
        } else if (c == '<') {
            const auto close = line.find('>', i);
            if (close == std::string_view::npos) {
                // An identity that runs into white space without its ">" is one an older export
                // cut short; one without white space is simply unclosed.
                return failure(unicode::containsWhitespace(line.substr(i)) ? Messages::cutShort
                                                                           : Messages::unclosedIdentity);
            }
            // Taken as written: backslashes in an unquoted identity are not escapes.
            tokens.push_back(Token::identity(std::string(line.substr(i + 1, close - i - 1))));
            i = close + 1;
        } else if (line.substr(i).starts_with(rightArrow)) {
            tokens.push_back(Token::arrow());
            i += rightArrow.size();
        } else if (line.substr(i).starts_with("->")) {
            tokens.push_back(Token::arrow());
            i += 2;
        } else {
            // Takes at least one character, since the branches above rule out every stop at `i`,
            // so the loop always advances. An arrow is not a stop: a->b is one word, while "a"->b
            // gives three tokens.
            std::size_t end = i;
            while (end < line.size() && line[end] != '"' && line[end] != '#' && whitespaceLength(line, end) == 0) ++end;
            tokens.push_back(Token::word(std::string(line.substr(i, end - i))));
            i = end;
        }
    }
    return tokens;
}

}  // namespace tolva::RuleFile
