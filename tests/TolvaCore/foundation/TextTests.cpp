#include <gtest/gtest.h>

#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

TEST(Text, SplitsKeepingOrDroppingEmptyPieces) {
    EXPECT_EQ(text::splitKeepingEmpty("/a//b", '/'), (std::vector<std::string>{"", "a", "", "b"}));
    EXPECT_EQ(text::splitKeepingEmpty("", '/'), (std::vector<std::string>{""}));
    EXPECT_EQ(text::splitDroppingEmpty("-1.2+beta-", "-+"), (std::vector<std::string>{"1.2", "beta"}));
    EXPECT_TRUE(text::splitDroppingEmpty("", "/").empty());
}

TEST(Text, TrimsUnicodeWhitespaceAndLineBreaks) {
    EXPECT_EQ(unicode::trimmingWhitespace("  example.com\n"), "example.com");
    EXPECT_EQ(unicode::trimmingWhitespace("\u00A0\u2028a b\u3000\t"), "a b");
    EXPECT_EQ(unicode::trimmingWhitespace(" \r\n "), "");
}

TEST(Text, RepairsInvalidUTF8OneReplacementPerMaximalSubpart) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"plain café", "plain café"},
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"\xE2\x82", "\uFFFD"},                  // a truncated sequence is one subpart
        {"\xC0\xAF", "\uFFFD\uFFFD"},            // overlong form: each byte on its own
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(unicode::repairingUTF8(bytes), text);
}

TEST(Text, WholeNumberValuesOfNumericCharacters) {
    EXPECT_EQ(unicode::wholeNumberValue(U'7'), 7);
    EXPECT_EQ(unicode::wholeNumberValue(U'\u0667'), 7);              // ARABIC-INDIC DIGIT SEVEN
    EXPECT_EQ(unicode::wholeNumberValue(U'\u216B'), 12);             // ROMAN NUMERAL TWELVE
    EXPECT_FALSE(unicode::wholeNumberValue(U'\u00BD').has_value());  // one half
    EXPECT_FALSE(unicode::wholeNumberValue(U'x').has_value());
}

TEST(Text, CountsUserPerceivedCharacters) {
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"a\r\nb", 3},                                      // CR LF is one character
        {"e\u0301te\u0301", 3},                             // combining accents join their letters
        {"\U0001F1EB\U0001F1F7", 1},                        // a flag is two regional indicators
        {"\U0001F469\u200D\U0001F4BB ok", 4},               // a joined emoji sequence
        {"\u0645\u064E\u0631\u062D\u064E\u0628\u0627", 5},  // Arabic with its vowel marks
        {"bücher.例え", 9},                                 // nothing joins: a character a code point
        {"\u1100\u1161\u11A8", 1},                          // Hangul jamo make one syllable
        {"\u0915\u093F", 1},                                // a spacing vowel sign joins its letter
    };
    for (const auto& [text, count] : cases) {
        EXPECT_EQ(unicode::characterCount(text), count) << text;
        EXPECT_EQ(unicode::characters(text).size(), count) << text;
    }
}

TEST(Text, CharacterPropertiesOfTheFirstCodePoint) {
    EXPECT_EQ(unicode::firstCodePoint("\u00C9t\u00E9"), U'\u00C9');
    EXPECT_EQ(unicode::firstCodePoint(""), std::nullopt);
    EXPECT_EQ(unicode::firstCodePoint("\xFF"
                                      "a"),
              std::nullopt);
    EXPECT_TRUE(unicode::isLetter(U'\u00E9') && unicode::isLetter(U'\u4E2D') && unicode::isLetter(U'\u0628'));
    EXPECT_FALSE(unicode::isLetter(U'7') || unicode::isLetter(U'-') || unicode::isLetter(U'_'));
    EXPECT_TRUE(unicode::isUppercase(U'\u00C9') && unicode::isUppercase(U'Z'));
    EXPECT_FALSE(unicode::isUppercase(U'z') || unicode::isUppercase(U'7') || unicode::isUppercase(U'\u4E2D'));
    EXPECT_TRUE(unicode::isWhitespace(U'\u2003') && unicode::isWhitespace(U'\t') && unicode::isWhitespace(U'\u0085'));
    EXPECT_FALSE(unicode::isWhitespace(U'\u200B'));  // a zero-width space is no white space
}

TEST(Text, SplitsIntoWordsOfLettersAndNumbers) {
    using Pieces = std::vector<std::string_view>;
    const std::pair<std::string_view, Pieces> words[] = {
        {"", {}},
        {" -- !", {}},
        {"Block wi-fi, 2FA!", {"Block", "wi", "fi", "2FA"}},
        {"e\u0301te\u0301 \u00BD\u216B_x", {"e\u0301te\u0301", "\u00BD\u216B", "x"}},  // marks stay with letters
        {"j\u0119zyk/\u044F\u0437\u044B\u043A", {"j\u0119zyk", "\u044F\u0437\u044B\u043A"}},
    };
    for (const auto& [text, pieces] : words) EXPECT_EQ(unicode::splitWords(text), pieces) << text;

    // After the limit the rest is one piece; dropped empty pieces do not count as cuts.
    EXPECT_EQ(unicode::splitWords("--a-b-c", 1), (Pieces{"a", "b-c"}));
    EXPECT_EQ(unicode::splitWords("a b", 0), (Pieces{"a b"}));
    EXPECT_EQ(unicode::splitWords("-a--b", 8, false), (Pieces{"", "a", "", "b"}));
    EXPECT_EQ(unicode::splitWords("a-", 8, false), (Pieces{"a", ""}));
}

}  // namespace
}  // namespace tolva
