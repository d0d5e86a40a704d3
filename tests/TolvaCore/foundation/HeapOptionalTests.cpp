#include <gtest/gtest.h>

#include <string>

#include "foundation/HeapOptional.h"

namespace tolva {
namespace {

// A copy owns a value of its own; a move takes it; both read like the optional they came from.
TEST(HeapOptional, CopiesAreValuesOfTheirOwnAndCompareLikeOptionals) {
    HeapOptional<std::string> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(empty, std::nullopt);
    EXPECT_EQ(empty.value_or("none"), "none");
    EXPECT_THROW((void)empty.value(), std::bad_optional_access);

    HeapOptional<std::string> text = std::optional<std::string>("Paris");
    HeapOptional<std::string> copy = text;
    copy->append(", France");
    EXPECT_EQ(text, std::string("Paris"));
    EXPECT_EQ(copy, std::string("Paris, France"));
    EXPECT_NE(text, copy);
    copy = text;
    EXPECT_EQ(copy, text);
    copy = copy;  // a copy onto itself keeps the value
    EXPECT_EQ(copy, std::string("Paris"));

    const std::optional<std::string> back = text;
    EXPECT_EQ(back, "Paris");
    EXPECT_EQ(text, back);
    EXPECT_NE(empty, back);
    EXPECT_NE(text, std::nullopt);

    HeapOptional<std::string> moved = std::move(text);
    EXPECT_EQ(moved, std::string("Paris"));
    moved.reset();
    EXPECT_EQ(moved, empty);
    EXPECT_EQ(moved.emplace(3, 'x'), "xxx");
    moved = std::nullopt;
    EXPECT_FALSE(moved.has_value());
}

}  // namespace
}  // namespace tolva
