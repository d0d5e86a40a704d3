/*
 * Checks the blocklist parser from plain text to the names it yields, comparing whole results in
 * order so that a stray or missing name fails. One table feeds single lines in each accepted shape
 * beside lines that must give nothing. The other tests cover the length limit and the splitting of
 * longer text into lines.
 */
#include <gtest/gtest.h>

#include "shields/BlocklistParser.h"

namespace tolva {
namespace {

using Names = std::vector<std::string>;

TEST(BlocklistParser, AcceptsEachListShapeAndDropsEverythingElse) {
    const std::pair<std::string, Names> cases[] = {
        // hosts files
        {"0.0.0.0 ads.example.com", {"ads.example.com"}},
        {"127.0.0.1 ads.example.com # tracker", {"ads.example.com"}},
        {"::\tads.example.com", {"ads.example.com"}},
        {"0.0.0.0 a.example b.example", {"a.example"}},
        {"0.0.0.0   \t  spaced.example", {"spaced.example"}},
        {"192.168.1.1 ads.example.com", {}},
        {"127.0.0.1 localhost", {}},
        {"127.0.0.1 localhost.localdomain", {}},
        {"::1 ip6-localhost", {}},
        {"0.0.0.0 0.0.0.0", {"0.0.0.0"}},
        // comments and headers
        {"# 0.0.0.0 ads.example.com", {}},
        {"! Title: list", {}},
        {"[Adblock Plus 2.0]", {}},
        {"  ads.example.com#comment", {"ads.example.com"}},
        // ad-block lines
        {"||ads.example.com^", {"ads.example.com"}},
        {"||ads.example.com^$important", {}},
        {"||ads.example.com", {}},
        // wildcard and plain domain lists
        {"*.Ads.Example.COM.", {"ads.example.com"}},
        {".example.com", {"example.com"}},
        {"\u00A0\u3000example.com\u2003", {"example.com"}},
        {"under_score.example", {"under_score.example"}},
        // invalid names
        {"example", {}},
        {"ex..ample.com", {}},
        {"exa mple.com", {}},
        {"bücher.example", {}},
        {"a\u00A0b.example", {}},
        {"..example.com", {}},
        {"*.*.example.com", {}},
        {"example.com/path", {}},
    };
    for (const auto& [text, names] : cases) EXPECT_EQ(BlocklistParser::parse(text), names) << text;
}

TEST(BlocklistParser, NamesAreLimitedTo253Bytes) {
    const std::string longest = std::string(249, 'a') + ".com";
    ASSERT_EQ(longest.size(), 253u);
    EXPECT_EQ(BlocklistParser::parse(longest), Names{longest});
    // One more byte makes 254, so the name is dropped, not cut to fit.
    EXPECT_EQ(BlocklistParser::parse("a" + longest), Names{});
    // Trailing dots are removed before the length is checked.
    EXPECT_EQ(BlocklistParser::parse(longest + "..."), Names{longest});
}

TEST(BlocklistParser, SplitsAtEveryKindOfLineBreakAndKeepsOrderAndDuplicates) {
    // Line breaks include U+0085, U+2028 and U+2029, and blank lines add no names. The repeated
    // a.example must survive, since the parser does not remove duplicates.
    const std::string text =
        "a.example\r\nb.example\rc.example\nd.example\vE.example\f"
        "f.example\u0085g.example\u2028h.example\u2029a.example\r\n\r\n\n"
        "0.0.0.0 last.example";
    EXPECT_EQ(BlocklistParser::parse(text),
              (Names{"a.example", "b.example", "c.example", "d.example", "e.example", "f.example", "g.example",
                     "h.example", "a.example", "last.example"}));
    EXPECT_EQ(BlocklistParser::parse("x.example\r\n"), BlocklistParser::parse("x.example\n"));
    EXPECT_EQ(BlocklistParser::parse(""), Names{});
}

}  // namespace
}  // namespace tolva
