/*
 * Checks how traffic categories and coordinates are compared and how strictly they are read from
 * text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "traffic/Category.h"
#include "traffic/Coord.h"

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

// Since 0 and -0.0 compare equal, their hashes must agree too, or hashed containers could hold the
// same place twice.
TEST(Coord, ComparesAsFloatingPointAndHashesSignedZerosAlike) {
    EXPECT_EQ((Coord{0, -0.0}), (Coord{0, 0}));
    EXPECT_EQ(std::hash<Coord>{}(Coord{0, -0.0}), std::hash<Coord>{}(Coord{0, 0}));
    EXPECT_NE((Coord{NAN, 0}), (Coord{NAN, 0}));
}

TEST(Coord, JSONRequiresBothCoordinates) {
    EXPECT_EQ(JSON::decode<Coord>(JSON::bytesOf(R"({"lat":52.5,"lon":13.4})")), (Coord{52.5, 13.4}));
    EXPECT_FALSE(JSON::decode<Coord>(JSON::bytesOf(R"({"lat":52.5})")));
    // A number written as a string is refused, not converted.
    EXPECT_FALSE(JSON::decode<Coord>(JSON::bytesOf(R"({"lat":52.5,"lon":"13.4"})")));
}

}  // namespace
}  // namespace tolva
