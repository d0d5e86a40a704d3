/*
 * Turns lists of attribution gaps into notice texts and compares them, so that wording can change
 * without breaking the test. The sentence for a lone gap is taken first and then looked for inside
 * the longer text.
 */
#include <gtest/gtest.h>

#include "firewall/AttributionNotice.h"

namespace sentora {
namespace {

using tolva::AttributionGap;

// One sentence per gap, in one order whatever order the filter names them in; nothing without gaps.
TEST(AttributionNotice, SaysEachGapOnceInAFixedOrder) {
    EXPECT_EQ(AttributionNotice::texts({}), std::nullopt);
    const std::vector<AttributionGap> one = {AttributionGap::noProcessEvents};
    const auto alone = AttributionNotice::texts(one);
    ASSERT_TRUE(alone);
    EXPECT_FALSE(alone->title.empty());

    // One gap is named twice and comes first, which tests both the order and the removal of
    // repeats.
    const std::vector<AttributionGap> both = {AttributionGap::noProcessEvents, AttributionGap::noConnectRecords,
                                              AttributionGap::noProcessEvents};
    const std::vector<AttributionGap> reversed = {AttributionGap::noConnectRecords, AttributionGap::noProcessEvents};
    const auto texts = AttributionNotice::texts(both);
    ASSERT_TRUE(texts);
    EXPECT_EQ(texts, AttributionNotice::texts(reversed));
    // The process events sentence comes last, although that gap was named first.
    EXPECT_TRUE(texts->detail.ends_with(alone->detail));
    // The first and the last match are at the same place, so the sentence occurs once.
    EXPECT_EQ(texts->detail.find(alone->detail), texts->detail.rfind(alone->detail));
    EXPECT_GT(texts->detail.size(), alone->detail.size());
}

}  // namespace
}  // namespace sentora
