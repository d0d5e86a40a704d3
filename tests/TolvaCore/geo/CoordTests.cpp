/*
 * Checks equality, hashing and JSON decoding of coordinates, where a missing or mistyped member
 * yields no value.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geo/Coord.h"

namespace tolva {
namespace {

TEST(Coord, ComparesAsFloatingPointAndHashesSignedZerosAlike) {
    EXPECT_EQ((Coord{0, -0.0}), (Coord{0, 0}));
    // The two zeros compare equal though their bits differ, so hashing the raw bits would break
    // lookups in hashed containers.
    EXPECT_EQ(std::hash<Coord>{}(Coord{0, -0.0}), std::hash<Coord>{}(Coord{0, 0}));
    EXPECT_NE((Coord{NAN, 0}), (Coord{NAN, 0}));
}

TEST(Coord, JSONRequiresBothCoordinates) {
    EXPECT_EQ(JSON::decode<Coord>(JSON::bytesOf(R"({"lat":52.5,"lon":13.4})")), (Coord{52.5, 13.4}));
    EXPECT_FALSE(JSON::decode<Coord>(JSON::bytesOf(R"({"lat":52.5})")));
    EXPECT_FALSE(JSON::decode<Coord>(JSON::bytesOf(R"({"lat":52.5,"lon":"13.4"})")));
}

}  // namespace
}  // namespace tolva
