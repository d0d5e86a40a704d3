#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "geo/ArcStyle.h"
#include "geo/Polyline.h"
#include "geo/Solar.h"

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

// Seconds since 1970 of a UTC day of 2024 and a time of day.
Date utc2024(int dayOfYear, int hour, int minute = 0) {
    constexpr double jan1 = 1704067200;
    return Date{jan1 + (dayOfYear - 1) * 86400.0 + hour * 3600.0 + minute * 60.0};
}

TEST(Solar, SubsolarPoints) {
    struct Case {
        Date date;
        double lat, lon, tolerance;
        const char* what;
    };
    const Case cases[] = {
        {utc2024(1, 12), -23.06, 0.73, 0.01, "1 January, noon"},
        {utc2024(1, 0), -23.10, -179.33, 0.02, "1 January, midnight: wrapped from above 180"},
        {utc2024(172, 12), 23.45, 0.0, 0.5, "day 172, noon"},
        // Almanac values: the March equinox of 2024 at 03:06 UTC (equation of time -7.6 min) and
        // the June solstice at 20:51 UTC.
        {utc2024(80, 3, 6), 0.0, 135.4, 0.5, "March equinox"},
        {utc2024(172, 20, 51), 23.44, -132.6, 0.5, "June solstice"},
    };
    for (const auto& c : cases) {
        const Coord sun = Solar::subsolarPoint(c.date);
        EXPECT_NEAR(sun.lat, c.lat, c.tolerance) << c.what;
        EXPECT_NEAR(sun.lon, c.lon, c.tolerance) << c.what;
    }
    // Before 1970 too, and without a calendar reading the date counts as 1 January, midnight.
    EXPECT_NEAR(Solar::subsolarPoint(Date{-86400.0 * 365 + 43200}).lat, -23.06, 0.01);
    EXPECT_NEAR(Solar::subsolarPoint(Date{std::nan("")}).lon, -179.33, 0.02);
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
