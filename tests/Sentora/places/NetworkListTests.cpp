/*
 * Checks both directions between a line of text and a list of network names: parse() splits and
 * trims a line, and text() writes a list as a line. Empty parts vanish, while repeated names stay.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "places/NetworkList.h"

namespace sentora {
namespace {

using Names = std::vector<std::string>;

TEST(NetworkList, ALineIsSplitAtCommasAndTrimmed) {
    const struct {
        const char* line;
        Names names;
    } cases[] = {
        {"Home Wi-Fi, Office", {"Home Wi-Fi", "Office"}},
        {" Home ,\t, ,Office\t,", {"Home", "Office"}},
        {"", {}},
        {" , ,", {}},
        {"Lab, Lab", {"Lab", "Lab"}},
        // Quotes keep a comma, spaces at the ends and doubled quotes of a name.
        {"\"Bob's, upstairs\", Home", {"Bob's, upstairs", "Home"}},
        {"\" padded \",x", {" padded ", "x"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"left open, still one", {"left open, still one"}},
        {"My \"quoted\" net", {"My \"quoted\" net"}},
    };
    for (const auto& [line, names] : cases) EXPECT_EQ(NetworkList::parse(line), names) << line;
}

// A name with a comma, a quote or spaces at its ends would be split, changed or trimmed by parse()
// if written bare, so text() has to quote it in a way that parse() undoes.
TEST(NetworkList, EveryListReadsBackAsItWasShown) {
    EXPECT_EQ(NetworkList::text({"Home Wi-Fi", "Office"}), "Home Wi-Fi, Office");
    const Names lists[] = {
        {},
        {"Caf\u00E9", "Home"},
        {"Bob's, upstairs", " padded", "tab\t", "\"quoted\"", "a\"b"},
        {"Lab", "Lab"},
    };
    for (const auto& names : lists) {
        const auto line = NetworkList::text(names);
        EXPECT_EQ(NetworkList::parse(line), names) << line;
    }
}

}  // namespace
}  // namespace sentora
