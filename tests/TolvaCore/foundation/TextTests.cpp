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

}  // namespace
}  // namespace tolva
