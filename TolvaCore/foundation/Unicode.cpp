/*
 * Classifies, trims, splits, counts, repairs and normalizes UTF-8 text, with ICU supplying the
 * character properties, case mappings and grapheme boundaries. Most walks go through one of two
 * helpers: anyCodePoint decodes one code point at a time, and forEachCharacter finds
 * user-perceived characters, taking a cheaper route when the text allows it. The decoder reports
 * an ill-formed sequence as a negative value, and each caller decides whether that stops the walk,
 * is dropped or becomes U+FFFD. Results of type string_view are slices of the argument, so the
 * caller's bytes must outlive them. The state kept here between calls is one break iterator per
 * thread.
 */
#include "foundation/Unicode.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>
#include <algorithm>
#include <cmath>
#include <memory>

namespace tolva::unicode {
namespace {

// Whether `test` holds for some code point of `text`, tried in order; an ill-formed sequence is
// passed to `test` as -1.
template <class Test>
bool anyCodePoint(std::string_view text, Test test) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    // Lengths and offsets are 32-bit throughout, so a text has to be shorter than 2^31 bytes.
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        UChar32 c;
        // U8_NEXT moves the offset by at least one byte even on an ill-formed sequence, so the
        // loop ends for any input.
        U8_NEXT(bytes, offset, length, c);
        if (test(c)) return true;
    }
    return false;
}

// Calls `test` on every code point; false as soon as one fails or is ill-formed, or the text is empty.
template <class Test>
bool everyCodePoint(std::string_view text, Test test) {
    // Looks for one failing code point and stops there. The sign check comes first so that `test`
    // never sees a negative value cast to a huge char32_t, and the emptiness check is needed
    // because a search through nothing finds no failure.
    return !text.empty() && !anyCodePoint(text, [&](UChar32 c) { return c < 0 || !test(static_cast<char32_t>(c)); });
}

// `text` without the code points that `isTrimmed` accepts at both ends.
template <class Predicate>
std::string_view trimming(std::string_view text, Predicate isTrimmed) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t start = 0;
    while (start < length) {
        // Decoding works on a copy of the position, so `start` moves only once the code point has
        // been accepted for trimming.
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        // An ill-formed sequence ends the trimming at this side and stays in the result.
        if (c < 0 || !isTrimmed(c)) break;
        start = next;
    }
    int32_t end = length;
    // The backward walk stops at `start`: a text made only of trimmed code points has start equal
    // to length already and gives an empty view, not a negative length.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(bytes, 0, previous, c);
        if (c < 0 || !isTrimmed(c)) break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// False for an empty text or one that starts with invalid UTF-8.
template <class Test>
bool firstCodePointIs(std::string_view text, Test test) {
    const auto c = firstCodePoint(text);
    return c && test(*c);
}

}  // namespace

bool isNumeric(char32_t codePoint) {
    return u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

std::optional<std::int64_t> wholeNumberValue(char32_t codePoint) {
    // ICU answers with a double because a value may be a fraction: "½" gives 0.5, whose floor is
    // 0, so it is refused, while 12 equals its floor and passes. The no-value marker is itself a
    // whole number, so the floor test alone would let it through.
    const double value = u_getNumericValue(static_cast<UChar32>(codePoint));
    if (value == U_NO_NUMERIC_VALUE || value != std::floor(value)) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

bool isLetter(char32_t codePoint) {
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_ALPHABETIC) != 0;
}

bool isAlphanumeric(char32_t codePoint) {
    constexpr auto alphanumeric = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    // The macro turns the general category into a single bit, so one AND tests it against all
    // three groups. Marks pass here: U+0301, a combining accent, is alphanumeric by this test but
    // not a letter by isLetter.
    return (U_GET_GC_MASK(static_cast<UChar32>(codePoint)) & alphanumeric) != 0;
}

bool isUppercase(char32_t codePoint) {
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_UPPERCASE) != 0;
}

bool isLowercase(char32_t codePoint) {
    return u_hasBinaryProperty(static_cast<UChar32>(codePoint), UCHAR_LOWERCASE) != 0;
}

bool isWhitespace(char32_t codePoint) { return u_isUWhiteSpace(static_cast<UChar32>(codePoint)) != 0; }

std::optional<char32_t> firstCodePoint(std::string_view text) {
    // U8_NEXT reads its first byte without looking at the length, so an empty text must be turned
    // away before it.
    if (text.empty()) return std::nullopt;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t offset = 0;
    UChar32 c;
    U8_NEXT(bytes, offset, static_cast<int32_t>(text.size()), c);
    if (c < 0) return std::nullopt;
    return static_cast<char32_t>(c);
}

bool containsWhitespace(std::string_view text) {
    // Ill-formed sequences are stepped over, and white space after them is still found.
    return anyCodePoint(text, [](UChar32 c) { return c >= 0 && isWhitespace(static_cast<char32_t>(c)); });
}

bool isAllNumeric(std::string_view text) { return everyCodePoint(text, isNumeric); }

bool startsWithNumeric(std::string_view text) { return firstCodePointIs(text, isNumeric); }

bool isAllLowercaseLetters(std::string_view text) {
    // u_islower asks for general category Ll, which is narrower than the property behind
    // isLowercase: "ª" has the Lowercase property but category Lo, so it fails here.
    return everyCodePoint(text, [](char32_t c) { return u_islower(static_cast<UChar32>(c)) != 0; });
}

std::string_view trimmingWhitespace(std::string_view text) {
    return trimming(text, [](UChar32 c) { return isWhitespace(static_cast<char32_t>(c)); });
}

std::string_view trimmingSpaces(std::string_view text) {
    // The tab is named separately because its general category is a control character, not a space
    // separator.
    return trimming(text, [](UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; });
}

std::string lowercased(std::string_view text) {
    // With no byte at 0x80 or above, every byte is a code point of its own, so shifting A-Z by 32
    // is the complete mapping and the trip through UTF-16 is saved.
    const bool ascii = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::string result(text);
        for (char& c : result) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        }
        return result;
    }
    auto unicodeText = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string result;
    // The root locale keeps the result independent of the machine's language: "I" becomes "i" even
    // on a system set to Turkish.
    unicodeText.toLower(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

std::string uppercased(std::string_view text) {
    auto unicodeText = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    std::string result;
    // The mapping can change the length, as "ß" becomes "SS", so the result is built afresh
    // instead of being changed in place.
    unicodeText.toUpper(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

std::string capitalized(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    bool startsWord = true;
    for (const std::string_view character : characters(text)) {
        // A character is white space only when trimming leaves nothing of it, which also holds for
        // CR LF, a single character of two code points.
        const bool space = trimmingWhitespace(character).empty();
        if (space)
            result.append(character);
        else
            result.append(startsWord ? uppercased(character) : lowercased(character));
        // Only white space opens a new word. In "AT&T" the "&" clears the flag again, so the T
        // after it is lower-cased.
        startsWord = space;
    }
    return result;
}

bool startsWithLetter(std::string_view text) { return firstCodePointIs(text, isLetter); }

bool isValidUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        // ASCII bytes are valid on their own and skip the decoder.
        if (bytes[offset] < 0x80) {
            ++offset;
            continue;
        }
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string repairingUTF8(std::string_view bytes) {
    if (isValidUTF8(bytes)) return std::string(bytes);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto length = static_cast<int32_t>(bytes.size());
    std::string text;
    text.reserve(bytes.size());
    int32_t offset = 0;
    while (offset < length) {
        const int32_t start = offset;
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        if (c >= 0) {
            // A valid sequence is copied from the input bytes, with no need to encode it again.
            text.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
        } else {
            // U8_NEXT has already consumed the whole ill-formed part: the bytes E2 82 41 give one
            // U+FFFD and then "A". Each replacement takes three bytes, so the text can outgrow its
            // reserved size.
            text.append("\uFFFD");
        }
    }
    return text;
}

namespace {

// A character break iterator of this thread's own: making one builds its rules again, which costs
// far more than the walk over a name. One that is in use (a walk inside a walk) is not lent.
class CharacterBreaks {
public:
    // Lends out the thread's iterator when it is free and makes a private one otherwise. A nested
    // walk can't share it, because setting a new text would lose the outer walk's position. If ICU
    // can't create an iterator, get() returns null and the next holder tries again.
    CharacterBreaks() {
        thread_local std::unique_ptr<icu::BreakIterator> cached;
        thread_local bool lent = false;
        if (!lent) {
            if (!cached) cached = made();
            iterator_ = cached.get();
            // Set only for the lent iterator, so the end of an inner walk with a private one
            // doesn't mark the outer walk's iterator as free. The flag belongs to this thread, so
            // the holder must be destroyed on the thread that made it.
            lent_ = &lent;
            lent = true;
        } else {
            own_ = made();
            iterator_ = own_.get();
        }
    }
    ~CharacterBreaks() {
        if (lent_) *lent_ = false;
    }
    CharacterBreaks(const CharacterBreaks&) = delete;
    CharacterBreaks& operator=(const CharacterBreaks&) = delete;

    icu::BreakIterator* get() const { return iterator_; }

private:
    static std::unique_ptr<icu::BreakIterator> made() {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> breaks(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(breaks) : nullptr;
    }

    icu::BreakIterator* iterator_ = nullptr;
    bool* lent_ = nullptr;
    std::unique_ptr<icu::BreakIterator> own_;
};

// Calls `visit` with every user-perceived character of `text`, in order.
template <class Visit>
void forEachCharacter(std::string_view text, Visit&& visit) {
    const bool ascii = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const auto byteByByte = [&] {
        for (std::size_t i = 0; i < text.size(); ++i) visit(text.substr(i, 1));
    };
    // Only CR LF joins two ASCII characters into one.
    if (ascii && text.find('\r') == std::string_view::npos) return byteByByte();
    // Where no code point joins a neighbour (its grapheme break class is Other, as for letters of
    // most scripts), the rules break between every two: each code point is a character.
    const bool joinsNothing = !anyCodePoint(text, [](UChar32 c) {
        // Negative values land in this branch too: ill-formed text goes to ICU, and so does CR,
        // which may join a following LF. Other ASCII needs no look-up, because in "e" followed by
        // U+0301 it is the mark whose class is not Other.
        if (c < 0x80) return c < 0 || c == '\r';
        return u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) != U_GCB_OTHER;
    });
    if (joinsNothing) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
        const auto length = static_cast<int32_t>(text.size());
        for (int32_t offset = 0; offset < length;) {
            const int32_t start = offset;
            // Skipping without decoding is enough, as the search above has shown that the text is
            // well-formed.
            U8_FWD_1(bytes, offset, length);
            visit(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
        }
        return;
    }
    // ICU walks UTF-16; map its boundaries back to byte offsets as it goes.
    UErrorCode status = U_ZERO_ERROR;
    // The UText lets the iterator read the UTF-8 bytes in place and report boundaries as byte
    // offsets, which substr needs.
    std::unique_ptr<UText, decltype(&utext_close)> utf8(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    const CharacterBreaks held;
    icu::BreakIterator* breaks = held.get();
    if (U_FAILURE(status) || !breaks) return byteByByte();
    // A lent iterator still carries the text of its last walk, so the new one must be set before
    // first() is called.
    breaks->setText(utf8.get(), status);
    int32_t start = breaks->first();
    for (int32_t end = breaks->next(); end != icu::BreakIterator::DONE; start = end, end = breaks->next()) {
        visit(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
    }
}

}  // namespace

std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> clusters;
    forEachCharacter(text, [&](std::string_view character) { clusters.push_back(character); });
    return clusters;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacter(text, [&](std::string_view) { ++count; });
    return count;
}

std::string replacingNonLetters(std::string_view text, char replacement) {
    std::string result;
    result.reserve(text.size());
    for (const std::string_view character : characters(text)) {
        // The replacement is one byte per character, however many bytes the character had: "R2D2"
        // with '_' gives "R_D_".
        if (startsWithLetter(character))
            result.append(character);
        else
            result.push_back(replacement);
    }
    return result;
}

std::vector<std::string_view> splitWords(std::string_view text, std::size_t maxSplits, bool omittingEmpty) {
    std::vector<std::string_view> pieces;
    const auto append = [&](std::size_t start, std::size_t end) {
        // Tells the caller whether a piece was added, since a dropped empty piece must not count
        // as a cut.
        if (start == end && omittingEmpty) return false;
        pieces.push_back(text.substr(start, end - start));
        return true;
    };
    // Without cuts the whole text is the single piece. An empty text gives no piece, or one empty
    // piece when empties are kept.
    if (maxSplits == 0 || text.empty()) {
        append(0, text.size());
        return pieces;
    }
    std::size_t start = 0;
    std::size_t offset = 0;
    bool limitReached = false;
    forEachCharacter(text, [&](std::string_view character) {
        const std::size_t position = offset;
        offset += character.size();
        if (limitReached) return;
        const auto first = firstCodePoint(character);
        // A character that starts with invalid UTF-8 has no first code point and so acts as a
        // separator.
        if (first && (isLetter(*first) || isNumeric(*first))) return;
        const bool appended = append(start, position);
        start = offset;
        // The walk can't be stopped early, so the flag makes it ignore the remaining characters.
        // With one split, "a, b c" cuts at the comma: "a" is added, start becomes 2, and the last
        // piece is " b c" with its leading space.
        if (appended && pieces.size() == maxSplits) limitReached = true;
    });
    // When empties are kept, a text that ends in a separator gets a final empty piece: "a," gives
    // "a" and "".
    if (start != text.size() || !omittingEmpty) append(start, text.size());
    return pieces;
}

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    // Returning false each time keeps the search going, which turns it into a walk over the whole
    // text.
    anyCodePoint(text, [&](UChar32) {
        ++count;
        return false;
    });
    return count;
}

std::u32string codePoints(std::string_view text) {
    std::u32string points;
    points.reserve(text.size());
    anyCodePoint(text, [&](UChar32 c) {
        points.push_back(c < 0 ? U'\uFFFD' : static_cast<char32_t>(c));
        return false;
    });
    return points;
}

void appendUTF8(std::string& text, char32_t codePoint) {
    // Must come before the encoding macro, which checks nothing: 0xD800 is replaced by 0xFFFD and
    // appended as EF BF BD.
    if (codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) codePoint = 0xFFFD;
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(codePoint));
    text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

std::string canonicallyComposed(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU owns this shared instance, so it must not be deleted.
    const icu::Normalizer2* composition = icu::Normalizer2::getNFCInstance(status);
    // Repaired before the status is checked, so that each failure path below can return
    // well-formed text.
    const std::string repaired = repairingUTF8(text);
    if (U_FAILURE(status)) return repaired;
    const auto source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(repaired.data(), static_cast<int32_t>(repaired.size())));
    if (composition->isNormalized(source, status) && U_SUCCESS(status)) return repaired;
    // A failed check is not final. The status is cleared because ICU calls do nothing when handed
    // an earlier failure.
    status = U_ZERO_ERROR;
    // For example "e" with U+0301, three bytes, becomes the two-byte "é".
    const icu::UnicodeString composed = composition->normalize(source, status);
    if (U_FAILURE(status)) return repaired;
    std::string result;
    composed.toUTF8String(result);
    return result;
}

std::string keepingCodePoints(std::string_view text, const std::function<bool(char32_t)>& keep, std::size_t maxCount) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    std::string kept;
    std::size_t count = 0;
    // The count is tested before decoding, so a maxCount of 0 gives an empty text and `keep` is
    // not called again once enough are kept.
    for (int32_t offset = 0; offset < length && count < maxCount;) {
        const int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c < 0 || !keep(static_cast<char32_t>(c))) continue;
        kept.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
        ++count;
    }
    return kept;
}

}  // namespace tolva::unicode
