/*
 * Steers the globe's view with times handed in by the tests, so eased turns and rotation can be
 * checked at exact moments. center is where the view rests or is heading, currentCenter is the
 * point reached along a turn, and shownCenter adds the automatic rotation. Steps within a test
 * build on the state the earlier ones left, so their order matters. View angles are in radians, a
 * country's position in degrees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "globe/CountryTally.h"
#include "globe/GlobeTurning.h"

namespace sentora {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double degrees = pi / 180;

CountryTally country(double lat, double lon) {
    CountryTally tally;
    tally.code = "XX";
    tally.lat = lat;
    tally.lon = lon;
    return tally;
}

// Looks at 170° W, then focuses a country at 170° E.
TEST(GlobeTurning, AFocusTurnsTheShorterWayEasedOverItsDuration) {
    GlobeTurning turning;
    turning.focusCountry(false, nullptr, 0, false, false);
    turning.drag({0, 0}, 100);  // below the threshold: nothing moves
    EXPECT_EQ(turning.center(), GlobeTurning::initialCenter);
    const CountryTally west = country(0, -170);
    turning.focusCountry(false, &west, 0, false, true);  // reduce motion: a jump
    EXPECT_FALSE(turning.turn());
    EXPECT_NEAR(turning.center().lon, -170 * degrees, 1e-12);

    const CountryTally east = country(85, 170);
    turning.focusCountry(true, &east, 100, false, false);
    // The target is -190 degrees, left unwrapped so that the turn can run straight through the
    // date line.
    EXPECT_NEAR(turning.center().lon - -170 * degrees, -20 * degrees, 1e-12) << "20° west, not 340° east";
    EXPECT_DOUBLE_EQ(turning.center().lat, GlobeTurning::latitudeLimit);
    EXPECT_NEAR(turning.currentCenter(100).lon, -170 * degrees, 1e-12);
    EXPECT_NEAR(turning.currentCenter(100.55).lon, -180 * degrees, 1e-12) << "halfway, eased";
    // A quarter of the 1.1 second turn: easing gives 2 × 0.25 × 0.25 = 0.125 of the way, so 2.5
    // degrees on, at -172.5.
    EXPECT_NEAR(turning.currentCenter(100 + 0.275).lon, (-170 - 20 * 0.125) * degrees, 1e-12);
    EXPECT_EQ(turning.currentCenter(500), turning.center()) << "a finished turn rests at its target";
}

TEST(GlobeTurning, DragsClampTheLatitudeWrapTheLongitudeAndCancelATurn) {
    GlobeTurning turning;
    const CountryTally target = country(10, 20);
    turning.focusCountry(false, &target, 0, false, false);
    ASSERT_TRUE(turning.turn());
    // The distance is about 1.8; the next drag, at exactly 2, starts one.
    turning.drag({1.5, 1.0}, 100);
    EXPECT_FALSE(turning.dragging()) << "under 2 points the pointer has not started a drag";
    turning.drag({0, 2}, 100);
    EXPECT_TRUE(turning.dragging());
    EXPECT_FALSE(turning.turn());
    EXPECT_NEAR(turning.center().lat, 10 * degrees + 0.02, 1e-12) << "from the turn's target";
    for (const double x : {-5000.0, -640.0, 0.0, 315.0, 10'000.0}) {
        turning.drag({x, 100'000}, 100);
        EXPECT_DOUBLE_EQ(turning.center().lat, GlobeTurning::latitudeLimit);
        EXPECT_LE(std::abs(turning.center().lon), pi) << x;
    }
    EXPECT_FALSE(turning.spinning(true, false, false)) << "no spinning while dragging";
    // Spinning needs the first argument true, the other two false and no drag under way.
    turning.endDrag();
    EXPECT_TRUE(turning.spinning(true, false, false));
    EXPECT_FALSE(turning.spinning(true, true, false));
    EXPECT_FALSE(turning.spinning(true, false, true));
    EXPECT_FALSE(turning.spinning(false, false, false));
}

TEST(GlobeTurning, ZoomStaysWithinItsLimitsAndSizesTheGlobe) {
    GlobeTurning turning;
    EXPECT_DOUBLE_EQ(turning.radius(800, 600), 252);
    // A pinch is not multiplied onto the zoom the last one left: 0.2 after a zoom of 3 would then
    // give 0.6, and 1.01 after 0.5 would give 0.505.
    const struct { double magnification, zoom; } pinches[] = {{4, 3}, {0.2, 0.5}, {1.01, 1.01}};
    for (const auto& pinch : pinches) {
        turning.magnify(pinch.magnification);
        EXPECT_DOUBLE_EQ(turning.zoom(), pinch.zoom) << pinch.magnification;
    }
    turning.wheel(120);
    EXPECT_DOUBLE_EQ(turning.zoom(), 1.01 * 1.1);
    for (int i = 0; i < 30; ++i) turning.wheel(120);
    EXPECT_DOUBLE_EQ(turning.zoom(), 3);
    for (int i = 0; i < 30; ++i) turning.wheel(-240);
    EXPECT_DOUBLE_EQ(turning.zoom(), 0.5);
}

// An hourly reset of the clock would jump the globe by 180 radians modulo a turn, about 233°:
// the angle wraps instead, by whole turns, which the eye cannot see.
TEST(GlobeTurning, TheAutomaticRotationNeverJumps) {
    const auto shownStep = [](double from, double to) {
        // Brings the difference into the range from -pi up to pi. Offsets run from 0 to below 2
        // pi, so adding 3 pi keeps the sum positive for fmod: from 6.26 to 0.03 is -6.23, which
        // comes out as 0.053 forwards.
        const double step =
            std::fmod(GlobeTurning::rotationOffset(to) - GlobeTurning::rotationOffset(from) + 3 * pi, 2 * pi) - pi;
        return step;
    };
    for (const double hour : {3600.0, 7200.0, 3600.0 * 200'000}) {
        EXPECT_NEAR(shownStep(hour - 0.5, hour + 0.5), 0.05, 1e-6) << hour;
    }
    // 1,000 whole turns, about 125,664 seconds at 0.05 radians a second.
    const double wrap = 2 * pi / GlobeTurning::spinSpeed * 1000;  // the angle's own wrap
    EXPECT_NEAR(shownStep(wrap - 0.5, wrap + 0.5), 0.05, 1e-6);
    for (const double t : {0.0, 125.0, 3599.0, 7.0e8}) {
        EXPECT_GE(GlobeTurning::rotationOffset(t), 0);
        EXPECT_LT(GlobeTurning::rotationOffset(t), 2 * pi);
    }
    EXPECT_NEAR(2 * pi / GlobeTurning::spinSpeed, 125.66, 0.01) << "a turn in about two minutes";
}

TEST(GlobeTurning, ClearingTheFocusResumesTheRotationFromWhatWasShown) {
    GlobeTurning turning;
    const double now = 1000;
    const double before = turning.shownCenter(now, true).lon;
    const CountryTally target = country(0, 0);
    turning.focusCountry(false, &target, now, true, false);
    ASSERT_TRUE(turning.turn());
    EXPECT_NEAR(turning.turn()->from.lon, before, 1e-12) << "the turn starts from what the user saw";
    turning.focusCountry(true, nullptr, now + 5, true, false);
    EXPECT_FALSE(turning.turn());
    // Compared modulo a whole turn. The rotation offset at 1,005 seconds is about 6.27, so the
    // resting center must have taken it up for the globe to stay at 0.
    EXPECT_NEAR(std::remainder(turning.shownCenter(now + 5, true).lon, 2 * pi), 0, 1e-12);
}

}  // namespace
}  // namespace sentora
