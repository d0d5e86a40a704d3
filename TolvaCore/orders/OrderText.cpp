#include "orders/OrderText.h"

#include <algorithm>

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

// Hyphens join nothing but version-like words; full stops at a word's end go.
std::string tidiedWords(std::string_view text) {
    std::string tidied;
    for (std::string word : text::splitDroppingEmpty(text, " ")) {
        if (word.find('.') == std::string::npos) std::ranges::replace(word, '-', ' ');
        while (word.ends_with('.')) word.pop_back();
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

bool mentionsAny(std::string_view text, std::span<const std::string> phrases) {
    const std::string padded = " " + std::string(text) + " ";
    std::string word;
    for (const std::string& phrase : phrases) {
        if (isUnspaced(phrase)) {
            if (text.find(phrase) != std::string_view::npos) return true;
            continue;
        }
        word.assign(" ").append(phrase).push_back(' ');
        if (padded.find(word) != std::string::npos) return true;
    }
    return false;
}

std::string removingPhrases(std::span<const std::string> phrases, std::string_view text) {
    std::string result = " " + std::string(text) + " ";
    for (const std::string& phrase : phrases) {
        if (phrase.empty()) continue;
        const std::string occurrence = isUnspaced(phrase) ? phrase : " " + phrase + " ";
        text::replaceAll(result, occurrence, " ");
    }
    return result;
}

}  // namespace tolva::CommandInterpreter
