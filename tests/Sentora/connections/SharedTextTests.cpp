#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "connections/SharedOptional.h"
#include "connections/SharedText.h"
#include "connections/SharingTable.h"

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

// Reads as the optional it holds, compares by value, and an edit changes only its own copy.
TEST(SharedOptional, ReadsAndComparesAsItsValueAndEditsOnlyItsOwnCopy) {
    SharedOptional<std::string> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none, std::nullopt);
    EXPECT_EQ(none, std::optional<std::string>());
    EXPECT_EQ(none.value_or("fallback"), "fallback");
    EXPECT_THROW(none.value(), std::bad_optional_access);
    EXPECT_EQ(std::optional<std::string>(none), std::nullopt);

    const SharedOptional<std::string> first(std::string("Paris"));
    SharedOptional<std::string> second = first;
    ASSERT_TRUE(second.sharesWith(first));
    EXPECT_EQ(first.copies(), 2);
    EXPECT_EQ(second, std::string("Paris"));
    EXPECT_EQ(second, std::optional<std::string>("Paris"));
    EXPECT_EQ(second, SharedOptional<std::string>(std::string("Paris")));  // alike, not shared
    EXPECT_NE(second, none);
    EXPECT_NE(second, std::optional<std::string>());

    second.edit() += ", France";
    EXPECT_EQ(*first, "Paris");
    EXPECT_EQ(*second, "Paris, France");
    EXPECT_EQ(first.copies(), 1);
    none.edit() = "made";
    EXPECT_EQ(none, std::string("made"));
    second.reset();
    EXPECT_EQ(second, std::nullopt);
}

// One copy of each value, kept while something else holds it; what only the table still holds
// goes when asked, or by itself once the table has doubled since it last looked.
TEST(SharingTable, GivesOneCopyOfEachValueAndLetsGoOfWhatOnlyItHolds) {
    SharingTable<SharedText, tolva::TransparentStringHash> table;
    const SharedText curl = table.share(std::string_view("system:curl"));
    EXPECT_TRUE(table.share(std::string_view("system:curl")).sharesWith(curl));
    { const SharedText wget = table.share(std::string_view("system:wget")); }
    EXPECT_EQ(table.size(), 2u);
    table.forgetUnheld();
    EXPECT_EQ(table.size(), 1u);
    EXPECT_TRUE(table.share(std::string_view("system:curl")).sharesWith(curl));

    std::size_t largest = 0;
    for (int app = 0; app < 1000; ++app) {
        table.share(std::string_view("app" + std::to_string(app)));
        largest = std::max(largest, table.size());
    }
    EXPECT_LE(largest, 129u);
    EXPECT_TRUE(table.share(std::string_view("system:curl")).sharesWith(curl));  // still held, still kept
}

}  // namespace
}  // namespace sentora
