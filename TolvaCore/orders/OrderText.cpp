#include "orders/OrderText.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "locale/LocaleCase.h"

namespace tolva::CommandInterpreter {
namespace {

// The script a character is taken to be written in, by its first code point; only changes
// between these scripts separate words that are written together.
enum class Script { afterSpace, latin, cyrillic, arabic, hanKana, other };

bool within(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

bool isHanOrKana(char32_t c) {
    return within(c, 0x3040, 0x30FF) || within(c, 0x3400, 0x4DBF) || within(c, 0x4E00, 0x9FFF) ||
           within(c, 0xF900, 0xFAFF);
}

Script script(char32_t c) {
    if (within(c, 0x41, 0x24F)) return Script::latin;
    if (within(c, 0x400, 0x52F)) return Script::cyrillic;
    if (within(c, 0x600, 0x6FF) || within(c, 0x750, 0x77F) || within(c, 0xFB50, 0xFDFF) || within(c, 0xFE70, 0xFEFF))
        return Script::arabic;
    if (isHanOrKana(c)) return Script::hanKana;
    return Script::other;
}

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Steps that fold case, marks and width, and the variant spellings of apostrophes, "n't" and
// Arabic letters.
std::string folded(std::string_view text) {
    std::string dotless(text);
    text::replaceAll(dotless, "\u0130", "i");
    std::ranges::replace(dotless, 'I', 'i');
    if (text::isASCII(dotless)) {
        dotless = text::lowercasedASCII(dotless);
    } else {
        static const Locale posix("en_US_POSIX");
        dotless = LocaleCase::lowercased(
            LocaleCase::folding(
                dotless, {.caseInsensitive = true, .diacriticInsensitive = true, .widthInsensitive = true}, posix),
            posix);
        text::replaceAll(dotless, "\u2019", "'");
    }
    text::replaceAll(dotless, "don't", "dont");
    text::replaceAll(dotless, "n't", "nt");
    if (text::isASCII(dotless)) return dotless;

    std::string arabic;
    arabic.reserve(dotless.size());
    for (char32_t c : unicode::codePoints(dotless)) {
        if (c == 0x640 || within(c, 0x64B, 0x65F) || c == 0x670) continue;  // tatweel, vowel marks
        switch (c) {
            case U'أ':
            case U'إ':
            case U'آ':
            case U'ٱ': c = U'ا'; break;
            case U'ى':
            case U'ئ': c = U'ي'; break;
            case U'ة': c = U'ه'; break;
            case U'ؤ': c = U'و'; break;
            default: break;
        }
        unicode::appendUTF8(arabic, c);
    }
    return arabic;
}

std::optional<Script> scriptOf(const std::vector<std::string_view>& characters, std::size_t index) {
    if (index >= characters.size()) return std::nullopt;
    const auto c = unicode::firstCodePoint(characters[index]);
    return c ? std::optional(script(*c)) : std::nullopt;
}

// Letters, numbers, "." and "-" stay; everything else becomes a word break, and so does a change
// from one script to another between two letters.
std::string brokenIntoWords(std::string_view text) {
    const auto characters = unicode::characters(text);
    std::string written;
    written.reserve(text.size() + 8);
    Script state = Script::afterSpace;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::string_view character = characters[i];
        // The Ukrainian apostrophe belongs inside its word.
        if (character == "'" && i > 0 && scriptOf(characters, i - 1) == Script::cyrillic &&
            scriptOf(characters, i + 1) == Script::cyrillic)
            continue;
        const auto first = unicode::firstCodePoint(character);
        const bool letter = first && unicode::isLetter(*first);
        if (letter || (first && unicode::isNumeric(*first)) || character == "." || character == "-") {
            if (letter) {
                const Script own = script(*first);
                if (state != Script::afterSpace && state != Script::other && own != Script::other && own != state)
                    written.push_back(' ');
                state = own;
            }
            written.append(character);
        } else {
            written.push_back(' ');
            state = Script::afterSpace;
        }
    }
    return written;
}

// Full stops at a word's end go; hyphens then join nothing but version-like words. In this order
// a word reads the same when it is tidied again: "e-mail." gives "e mail", as "e-mail" does.
std::string tidiedWords(std::string_view text) {
    std::string tidied;
    for (std::string word : text::splitDroppingEmpty(text, " ")) {
        while (word.ends_with('.')) word.pop_back();
        if (word.find('.') == std::string::npos) std::ranges::replace(word, '-', ' ');
        tidied.append(word).push_back(' ');
    }
    return text::joined(text::splitDroppingEmpty(tidied, " "), " ");
}

}  // namespace

std::string normalize(std::string_view text) { return tidiedWords(brokenIntoWords(folded(text))); }

bool isUnspaced(std::string_view text) {
    // Every code point in these ranges takes three bytes in UTF-8; look only at those.
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if ((lead & 0xF0) != 0xE0 || !isContinuation(text[i + 1]) || !isContinuation(text[i + 2])) continue;
        const char32_t c = (char32_t(lead & 0x0F) << 12) |
                           (char32_t(static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                           char32_t(static_cast<unsigned char>(text[i + 2]) & 0x3F);
        if (isHanOrKana(c)) return true;
        i += 2;
    }
    return false;
}

namespace {

// A normalised text padded with a space at each end, with the places where its words start: a
// spaced phrase can only occur at one of them, so each phrase costs a few byte comparisons.
class PaddedText {
public:
    explicit PaddedText(std::string_view text) {
        padded_.reserve(text.size() + 2);
        padded_.append(" ").append(text).append(" ");
        index();
    }

    const std::string& text() const { return padded_; }

    // Where the phrase occurs first, with the spaces around it for a spaced phrase.
    std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view phrase) const {
        if (phrase.empty()) return std::nullopt;
        if (isUnspaced(phrase)) {
            const auto at = padded_.find(phrase);
            if (at == std::string::npos) return std::nullopt;
            return std::pair{at, phrase.size()};
        }
        for (const std::size_t start : wordStarts_) {
            if (padded_[start] == phrase.front() && padded_.compare(start, phrase.size(), phrase) == 0 &&
                start + phrase.size() < padded_.size() && padded_[start + phrase.size()] == ' ')
                return std::pair{start - 1, phrase.size() + 2};
        }
        return std::nullopt;
    }

    // Every occurrence replaced by one space, found left to right without overlap.
    void remove(std::string_view phrase) {
        bool removed = false;
        for (std::size_t from = 0;;) {
            const auto at = find(phrase, from);
            if (!at) break;
            padded_.replace(at->first, at->second, " ");
            from = at->first + 1;
            removed = true;
        }
        if (removed) index();
    }

private:
    std::optional<std::pair<std::size_t, std::size_t>> find(std::string_view phrase, std::size_t from) const {
        if (from == 0) return find(phrase);
        const std::string occurrence = isUnspaced(phrase) ? std::string(phrase) : " " + std::string(phrase) + " ";
        const auto at = padded_.find(occurrence, from);
        if (at == std::string::npos) return std::nullopt;
        return std::pair{at, occurrence.size()};
    }

    void index() {
        wordStarts_.clear();
        for (std::size_t i = 1; i < padded_.size(); ++i) {
            if (padded_[i - 1] == ' ' && padded_[i] != ' ') wordStarts_.push_back(i);
        }
    }

    std::string padded_;
    std::vector<std::size_t> wordStarts_;
};

}  // namespace

std::optional<std::size_t> firstMentioned(std::string_view text, std::span<const std::string> phrases) {
    const PaddedText padded(text);
    for (std::size_t i = 0; i < phrases.size(); ++i) {
        if (padded.find(phrases[i])) return i;
    }
    return std::nullopt;
}

bool mentionsAny(std::string_view text, std::span<const std::string> phrases) {
    return firstMentioned(text, phrases).has_value();
}

std::string removingPhrases(std::span<const std::string> phrases, std::string_view text) {
    PaddedText padded(text);
    for (const std::string& phrase : phrases) padded.remove(phrase);
    return padded.text();
}

}  // namespace tolva::CommandInterpreter
