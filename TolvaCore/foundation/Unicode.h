#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::unicode {

// Character classes over the code points of UTF-8 text. Invalid UTF-8 counts as neither.

// A code point with a numeric value in Unicode (numeric type decimal, digit or numeric), so
// Arabic-Indic digits, superscripts and vulgar fractions count as well as 0-9.
bool isNumeric(char32_t codePoint);

// The whole-number value of a numeric code point ("7" and "٧" give 7, "Ⅻ" gives 12), or
// nothing when it has none or its value is not a whole number ("½").
std::optional<std::int64_t> wholeNumberValue(char32_t codePoint);

// A letter: the Unicode Alphabetic property.
bool isLetter(char32_t codePoint);
// A letter, mark or number by general category (L*, M*, N*): the alphanumeric characters.
bool isAlphanumeric(char32_t codePoint);
// The Unicode Uppercase property.
bool isUppercase(char32_t codePoint);
// The Unicode Lowercase property.
bool isLowercase(char32_t codePoint);
// The Unicode White_Space property.
bool isWhitespace(char32_t codePoint);
// The first code point of `text`; nothing for an empty text or one that starts with invalid UTF-8.
// A user-perceived character's properties are those of its first code point.
std::optional<char32_t> firstCodePoint(std::string_view text);

// True when some code point of `text` is white space.
bool containsWhitespace(std::string_view text);
// True when `text` is not empty and every code point is numeric.
bool isAllNumeric(std::string_view text);
// True when the first code point of `text` is numeric.
bool startsWithNumeric(std::string_view text);
// True when `text` is not empty and every code point is a lowercase letter.
bool isAllLowercaseLetters(std::string_view text);
// `text` without white space and line breaks (the Unicode White_Space property) at both ends.
std::string_view trimmingWhitespace(std::string_view text);
// `text` without space separators (general category Zs) and tabs at both ends; line breaks stay.
std::string_view trimmingSpaces(std::string_view text);
// Unicode default lower-case mapping (root locale); plain ASCII text takes a fast path.
std::string lowercased(std::string_view text);
// Unicode default upper-case mapping (root locale).
std::string uppercased(std::string_view text);
// Every word (a run between white space) with its first character upper-cased and the rest
// lower-cased: "DEUTSCHE TELEKOM AG" gives "Deutsche Telekom Ag", "AT&T" gives "At&t".
std::string capitalized(std::string_view text);
// True when the first code point of `text` is a letter (the Unicode Alphabetic property).
bool startsWithLetter(std::string_view text);
// True when `text` is well-formed UTF-8 (no stray, overlong or surrogate sequences).
bool isValidUTF8(std::string_view text);
// Bytes read as UTF-8 with every ill-formed sequence replaced by U+FFFD (one per maximal
// ill-formed subpart, as the Unicode standard recommends).
std::string repairingUTF8(std::string_view bytes);
// The user-perceived characters (extended grapheme clusters) of `text`, in order.
std::vector<std::string_view> characters(std::string_view text);
// `text` with every user-perceived character that is not a letter (its first code point is not
// Alphabetic) replaced by one `replacement` byte.
std::string replacingNonLetters(std::string_view text, char replacement);
// Number of user-perceived characters (extended grapheme clusters) in `text`.
std::size_t characterCount(std::string_view text);
// The pieces of `text` between user-perceived characters that are neither letters nor numbers
// (by their first code point), in order; the separators belong to no piece. After `maxSplits`
// cuts the rest of the text is the last piece. With `omittingEmpty`, empty pieces are dropped
// and do not count as cuts, so the text gives its maximal runs of letters and numbers.
std::vector<std::string_view> splitWords(std::string_view text,
                                         std::size_t maxSplits = std::numeric_limits<std::size_t>::max(),
                                         bool omittingEmpty = true);
// The code points of UTF-8 `text`; each ill-formed sequence gives U+FFFD.
std::u32string codePoints(std::string_view text);
// Appends the UTF-8 form of a code point (U+FFFD for a surrogate or a value beyond U+10FFFF).
void appendUTF8(std::string& text, char32_t codePoint);
// `text` in Unicode Normalization Form C, so canonically equivalent texts have the same bytes;
// ill-formed UTF-8 is repaired first.
std::string canonicallyComposed(std::string_view text);
// The first `maxCount` code points of `text` that `keep` accepts, in order; ill-formed UTF-8
// is dropped.
std::string keepingCodePoints(std::string_view text, const std::function<bool(char32_t)>& keep,
                              std::size_t maxCount = std::numeric_limits<std::size_t>::max());
// Number of code points in `text` (invalid bytes count one each).
std::size_t codePointCount(std::string_view text);

}  // namespace tolva::unicode
