#include <gtest/gtest.h>

#include <string>

#include "connections/SharedText.h"

namespace sentora {
namespace {

// A change made through one copy is that copy's alone: rows sharing an app must never see
// another row's edit.
TEST(Shared, EditingACopyLeavesTheOthersAsTheyWere) {
    Shared<std::string> first(std::string("original"));
    Shared<std::string> second = first;
    ASSERT_TRUE(second.sharesWith(first));
    EXPECT_EQ(first.copies(), 2);

    second.edit() += " changed";
    EXPECT_EQ(*first, "original");
    EXPECT_EQ(*second, "original changed");
    EXPECT_FALSE(second.sharesWith(first));
    EXPECT_NE(first, second);

    Shared<std::string> empty;
    EXPECT_EQ(*empty, "");
    empty.edit() = "made";
    EXPECT_EQ(*empty, "made");
}

TEST(SharedText, ComparesAndHashesAsItsText) {
    const SharedText key(std::string("system:curl"));
    const SharedText same("system:curl");
    EXPECT_FALSE(same.sharesWith(key));
    EXPECT_EQ(key, same);
    EXPECT_EQ(key, std::string_view("system:curl"));
    EXPECT_LT(key, SharedText("system:wget"));
    EXPECT_EQ(std::hash<SharedText>{}(key), std::hash<std::string_view>{}("system:curl"));
}

}  // namespace
}  // namespace sentora
