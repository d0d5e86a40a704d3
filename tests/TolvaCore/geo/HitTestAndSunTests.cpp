#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "geo/ArcStyle.h"
#include "geo/Polyline.h"
#include "geo/Solar.h"
#include "support/Fixtures.h"

namespace tolva {
namespace {

using Line = std::vector<std::optional<ScreenPoint>>;

TEST(Polyline, DistanceMeasuresToSegmentsWithinRunsOnly) {
    const Line broken{ScreenPoint{0, 0}, ScreenPoint{10, 0}, std::nullopt, ScreenPoint{20, 0}, ScreenPoint{20, 10}};
    EXPECT_DOUBLE_EQ(Polyline::distance(broken, {5, 3}), 3);    // on the first segment
    EXPECT_DOUBLE_EQ(Polyline::distance(broken, {15, 0}), 5);   // the gap has no segment
    EXPECT_DOUBLE_EQ(Polyline::distance(broken, {23, 5}), 3);   // the second run
    EXPECT_DOUBLE_EQ(Polyline::distance(broken, {-3, -4}), 5);  // beyond a segment's end
    EXPECT_DOUBLE_EQ(Polyline::distance(Line{ScreenPoint{1, 1}, ScreenPoint{1, 1}}, {4, 5}), 5);
    EXPECT_EQ(Polyline::distance(Line{std::nullopt}, {0, 0}), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Polyline::distance(Line{}, {0, 0}), std::numeric_limits<double>::infinity());
}

TEST(Polyline, NearestKeepsTheEarlierOfEqualArcsAndHonoursTheLimit) {
    const std::vector<std::pair<std::string, Line>> arcs{
        {"hidden", Line{std::nullopt, std::nullopt}},
        {"a", Line{ScreenPoint{0, 6}, ScreenPoint{10, 6}}},
        {"b", Line{ScreenPoint{0, -6}, ScreenPoint{10, -6}}},
        {"far", Line{ScreenPoint{0, 50}}},
    };
    EXPECT_EQ(Polyline::nearest(arcs, {5, 0}, 6), "a");  // exactly the limit away, tied with b
    EXPECT_EQ(Polyline::nearest(arcs, {5, -1}, 6), "b");
    EXPECT_EQ(Polyline::nearest(arcs, {5, 0}, 5.9), std::nullopt);
    EXPECT_EQ(Polyline::nearest(std::vector<std::pair<int, Line>>{}, {0, 0}, 6), std::nullopt);
    const std::vector<std::pair<int, Line>> nan{{1, Line{ScreenPoint{std::nan(""), 0}}}};
    EXPECT_EQ(Polyline::nearest(nan, {0, 0}, 6), std::nullopt);
}

TEST(ArcStyle, ColoursByLastVerdictThenBlockedFlows) {
    using ArcStyle::Kind;
    EXPECT_EQ(ArcStyle::kind(Action::deny, 0), Kind::blocked);
    EXPECT_EQ(ArcStyle::kind(Action::allow, 3), Kind::partlyBlocked);
    EXPECT_EQ(ArcStyle::kind(std::nullopt, 1), Kind::partlyBlocked);
    EXPECT_EQ(ArcStyle::kind(std::nullopt, 0), Kind::allowed);
}

// The angle between two places on the globe, in degrees.
double separation(Coord a, Coord b) {
    constexpr double degrees = std::numbers::pi / 180;
    const double c = std::sin(a.lat * degrees) * std::sin(b.lat * degrees) +
                     std::cos(a.lat * degrees) * std::cos(b.lat * degrees) * std::cos((a.lon - b.lon) * degrees);
    return std::acos(std::clamp(c, -1.0, 1.0)) / degrees;
}

// 1,900 moments from 2000 to 2050, with the subsolar point an ephemeris gives for each
// (PyEphem; the fixture's script says how).
TEST(Solar, SubsolarPointsFollowAnEphemeris) {
    std::istringstream file(testing::fixtureText("geo/subsolar-points.csv"));
    std::size_t compared = 0;
    double worst = 0;
    for (std::string line; std::getline(file, line);) {
        if (line.starts_with("#")) continue;
        double seconds = 0;
        Coord expected;
        char comma = 0;
        std::istringstream(line) >> seconds >> comma >> expected.lat >> comma >> expected.lon;
        const Coord sun = Solar::subsolarPoint(Date{seconds});
        ASSERT_GE(sun.lon, -180) << line;
        ASSERT_LE(sun.lon, 180) << line;
        const double off = separation(sun, expected);
        EXPECT_LT(off, 0.5) << line;
        worst = std::max(worst, off);
        ++compared;
    }
    EXPECT_EQ(compared, 1900u);
    // The low-precision orbit is good to about a hundredth of a degree in this century; more
    // means the formula broke, even while it stays within the half degree the globe needs.
    EXPECT_LT(worst, 0.05);
}

TEST(Solar, DatesOutOfReachCountAsTheFirstMomentOf1970) {
    const Coord epoch = Solar::subsolarPoint(Date{0});
    // 1 January 1970 at midnight: the sun over the Tropic of Capricorn, just east of the date line.
    EXPECT_NEAR(epoch.lat, -23.0, 0.1);
    EXPECT_NEAR(std::remainder(epoch.lon - 180.8, 360), 0, 0.3);
    for (const double seconds : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
        const Coord sun = Solar::subsolarPoint(Date{seconds});
        EXPECT_EQ(sun.lat, epoch.lat) << seconds;
        EXPECT_EQ(sun.lon, epoch.lon) << seconds;
    }
}

TEST(Solar, NightBeginsJustBeyondTheTerminator) {
    const Coord sun{10, 20};
    const auto noon = Solar::isNight(sun, sun);
    EXPECT_FALSE(noon.isNight);
    EXPECT_NEAR(noon.cosine, 1, 1e-12);
    const auto midnight = Solar::isNight({-10, -160}, sun);
    EXPECT_TRUE(midnight.isNight);
    EXPECT_NEAR(midnight.cosine, -1, 1e-12);
    // On the equator with the sun over (0, 0): cosine -0.005 is still day, -0.011 is night.
    const double twilight = 90 + std::asin(0.005) * 180 / std::numbers::pi;
    EXPECT_FALSE(Solar::isNight({0, twilight}, {0, 0}).isNight);
    const double dusk = 90 + std::asin(0.011) * 180 / std::numbers::pi;
    EXPECT_TRUE(Solar::isNight({0, dusk}, {0, 0}).isNight);
}

}  // namespace
}  // namespace tolva
