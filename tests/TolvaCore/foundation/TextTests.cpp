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

}  // namespace
}  // namespace tolva
