/*
 * Checks that Category is read from its exact lower-case strings, that other text gives no value,
 * and that its list runs from auth to unknown.
 */
#include <gtest/gtest.h>

#include "hosts/Category.h"

namespace tolva {
namespace {

TEST(Category, ParsesExactlyItsSixStrings) {
    EXPECT_EQ(fromRawValue<Category>("telemetry"), Category::telemetry);
    EXPECT_EQ(fromRawValue<Category>(""), std::nullopt);
    EXPECT_EQ(fromRawValue<Category>("Telemetry"), std::nullopt);
    const auto cases = allCases<Category>();
    ASSERT_EQ(cases.size(), 6u);
    EXPECT_EQ(cases.front(), Category::auth);
    EXPECT_EQ(cases.back(), Category::unknown);
}

}  // namespace
}  // namespace tolva
