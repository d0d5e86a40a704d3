/*
 * Checks that LineAssembler cuts a byte stream into the same lines wherever its pieces end, and
 * that append returns false both when the visitor stops it and when a line outgrows the limit.
 */
#include <gtest/gtest.h>

#include "http/LineAssembler.h"
#include "json/JSON.h"

namespace tolva {
namespace {

// Each view is copied into a string, so the result does not depend on how long the assembler's
// bytes stay valid. finish has to come last, since it hands over a line that no break has ended.
std::vector<std::string> linesOf(const std::vector<std::string_view>& pieces, LineAssembler& lines) {
    std::vector<std::string> seen;
    const auto keep = [&](std::string_view line) {
        seen.emplace_back(line);
        return true;
    };
    for (const auto piece : pieces) EXPECT_TRUE(lines.append(JSON::bytesOf(piece), keep));
    EXPECT_TRUE(lines.finish(keep));
    return seen;
}

TEST(LineAssembler, CutsLinesWhereverThePiecesEnd) {
    using Lines = std::vector<std::string>;
    const std::pair<std::vector<std::string_view>, Lines> cases[] = {
        {{"a\nb"}, {"a", "b"}},                                  // the last line needs no break
        {{"a", "b\n", "c\n"}, {"ab", "c"}},                      // a line split over pieces
        {{"a\r", "\nb\r\n\n\nc"}, {"a", "b", "c"}},              // CR LF across pieces, empty lines dropped
        {{"x\xC2", "\x85y\xE2\x80", "\xA8z"}, {"x", "y", "z"}},  // NEL and LS split inside their bytes
        {{"", "\n\n"}, {}},
    };
    for (const auto& [pieces, expected] : cases) {
        LineAssembler lines;
        EXPECT_EQ(linesOf(pieces, lines), expected) << ::testing::PrintToString(pieces);
    }
}

TEST(LineAssembler, StopsWhenAVisitSaysSoOrALineHasNoEnd) {
    LineAssembler lines;
    std::vector<std::string> seen;
    const auto stopAtB = [&](std::string_view line) {
        seen.emplace_back(line);
        return line != "b";
    };
    EXPECT_FALSE(lines.append(JSON::bytesOf("a\nb\nc\n"), stopAtB));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    // Both reasons to stop give the same false; lineTooLong tells them apart.
    EXPECT_FALSE(lines.lineTooLong());

    LineAssembler shortLines(4);
    const auto ignore = [](std::string_view) { return true; };
    // Four bytes just fit the limit. The 12 left over then joins 345 from the next call, which
    // makes five.
    EXPECT_TRUE(shortLines.append(JSON::bytesOf("1234\n12"), ignore));
    EXPECT_FALSE(shortLines.append(JSON::bytesOf("345"), ignore));
    EXPECT_TRUE(shortLines.lineTooLong());
}

}  // namespace
}  // namespace tolva
