/*
 * Pins the kit's colours, glow pairs, verdict words and motion timing. Lookups by name, as QML
 * makes them, are held against the C++ constants, including what an unknown name yields: the home
 * backdrop, the rose glow, or an empty word with an invalid colour. The spring is sampled over
 * time and checked against the closed formula for its overshoot. The same spring function then
 * serves as the reference for the easing curve and duration handed to QML.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "foundation/RawValue.h"
#include "kit/GlowColor.h"
#include "kit/ModeColors.h"
#include "kit/Motion.h"
#include "kit/Theme.h"
#include "kit/VerdictCapsule.h"

namespace sentora {
namespace {

using tolva::SecurityLevel;

TEST(ModeColors, TheKillSwitchTurnsEveryModeRedAndOffRestoresIt) {
    // Written out as numbers, so that a change to the kit's own constant fails here. No mode may
    // share this red, or turning the switch on would not show in that mode.
    const ModeColors red{{61, 5, 9}, {18, 2, 3}, {255, 31, 31}};
    for (const auto level : tolva::allCases<SecurityLevel>()) {
        EXPECT_EQ(ModeColors::backdrop(level, true), red) << tolva::rawValue(level);
        EXPECT_EQ(ModeColors::backdrop(level, false), ModeColors::of(level)) << tolva::rawValue(level);
        EXPECT_NE(ModeColors::of(level), red) << tolva::rawValue(level);
    }
    // The home mode's colours are the palette's own, and every mode has its own.
    EXPECT_EQ(ModeColors::of(SecurityLevel::home).glow, theme::homeGlow);
    EXPECT_EQ(ModeColors::of(SecurityLevel::home).top, theme::homeTop);
    EXPECT_EQ(ModeColors::of(SecurityLevel::coffeeShop), (ModeColors{{22, 50, 94}, {15, 22, 40}, {37, 99, 235}}));
}

TEST(ModeColors, QmlNamesTheModeByItsRawValueAndFallsBackToHome) {
    Backdrops backdrops;
    EXPECT_EQ(backdrops.colors("paranoid", false), ModeColors::of(SecurityLevel::paranoid));
    // With the switch on, the mode no longer matters.
    EXPECT_EQ(backdrops.colors("underAttack", true), ModeColors::killSwitch);
    for (const char* unknown : {"", "Home", "kill"}) {
        EXPECT_EQ(backdrops.colors(unknown, false), ModeColors::of(SecurityLevel::home)) << unknown;
    }
}

TEST(Theme, ColoursThatShareAValueAndGlowPairsWithOneColour) {
    EXPECT_EQ(theme::sheetBackground, theme::sheetTop);
    EXPECT_EQ(theme::stroke, theme::hairline);
    for (const auto* flat : {&GlowColor::amber, &GlowColor::emerald, &GlowColor::orange}) {
        EXPECT_EQ(flat->top, flat->bottom);
    }
    for (const auto* twoTone :
         {&GlowColor::rose, &GlowColor::skyViolet, &GlowColor::roseFuchsia, &GlowColor::cyanBlue}) {
        EXPECT_NE(twoTone->top, twoTone->bottom);
    }
    GlowColors glows;
    EXPECT_EQ(glows.named("cyanBlue"), GlowColor::cyanBlue);
    EXPECT_EQ(glows.named("names"), GlowColor::rose);
}

TEST(Motion, CardsArriveFourHundredthsApartUpToTheThirteenth) {
    // The index is held between 0 and 12 and multiplied by 0.04 s, so 30 gives the same 0.48 as
    // 12, and -1 gives 0. Counting starts at 0, which makes index 12 the thirteenth card. QML
    // receives whole milliseconds: 0.44 becomes 440.
    const std::pair<int, double> delays[] = {{0, 0}, {1, 0.04}, {2, 0.08}, {11, 0.44}, {12, 0.48}, {30, 0.48}, {-1, 0}};
    MotionValues qml;
    for (const auto& [index, seconds] : delays) {
        EXPECT_NEAR(motion::staggerDelay(index), seconds, 1e-12) << index;
        EXPECT_EQ(qml.staggerDelay(index), static_cast<int>(std::lround(seconds * 1000))) << index;
    }
}

TEST(Motion, AnUnderdampedSpringOvershootsOnceByItsDampingAndSettles) {
    struct Case {
        double damping;
        double overshoot;  // the first peak above 1
    };
    // The first peak of an underdamped spring passes its goal by exp(-pi * d / sqrt(1 - d * d))
    // for damping d: about 0.028 at 0.75 and 0.372 at 0.3. At 1.0 the root is zero and the spring
    // does not overshoot, so 0 is given directly.
    for (const auto& c : {Case{0.75, std::exp(-std::numbers::pi * 0.75 / std::sqrt(1 - 0.75 * 0.75))},
                          Case{0.3, std::exp(-std::numbers::pi * 0.3 / std::sqrt(1 - 0.3 * 0.3))}, Case{1.0, 0.0}}) {
        const double settle = motion::springSettleSeconds(0.45, c.damping);
        double peak = 0;
        // Steps of half a millisecond are fine enough to meet the peak within the 1e-3 allowed
        // below.
        for (double t = 0; t <= 2 * settle; t += 0.0005)
            peak = std::max(peak, motion::springPosition(t, 0.45, c.damping));
        EXPECT_NEAR(peak - 1, c.overshoot, 1e-3) << c.damping;
        EXPECT_EQ(motion::springPosition(0, 0.45, c.damping), 0) << c.damping;
        // At rest after the settle time, and not long before it.
        for (double t = settle; t <= 3 * settle; t += 0.001) {
            ASSERT_LE(std::abs(motion::springPosition(t, 0.45, c.damping) - 1), 1e-3) << c.damping << " at " << t;
        }
        // Ten milliseconds earlier the spring is still more than 0.001 away, so the settle time is
        // a tight bound and not merely a late one.
        EXPECT_GT(std::abs(motion::springPosition(settle - 0.01, 0.45, c.damping) - 1), 1e-3) << c.damping;
    }
    // The chip's spring: about two thirds of a second until it rests.
    EXPECT_NEAR(motion::springSettleSeconds(0.45, 0.75), 0.6, 0.1);
}

TEST(Motion, TheSpringsCurveFollowsTheSpringOverItsDurationAndEndsAtOne) {
    MotionValues qml;
    for (const double damping : {0.5, 0.75, 1.0}) {
        // The curve's progress from 0 to 1 stands for the time from 0 to the settle time. Curve
        // and duration therefore belong together and need the same arguments; with another
        // duration the spring would run too fast or too slow.
        const double settle = motion::springSettleSeconds(0.45, damping);
        EXPECT_EQ(qml.springDuration(0.45, damping), static_cast<int>(std::lround(settle * 1000))) << damping;
        const QEasingCurve curve = qml.spring(0.45, damping);
        EXPECT_EQ(curve.valueForProgress(0), 0) << damping;
        // The spring itself may still be up to 0.001 off when it settles, but the curve must land
        // on exactly 1 so that an animation ends on its target value.
        EXPECT_EQ(curve.valueForProgress(1), 1) << damping;
        double worst = 0;
        for (int i = 0; i <= 400; ++i) {
            const double progress = i / 400.0;
            worst = std::max(worst, std::abs(curve.valueForProgress(progress) -
                                             motion::springPosition(progress * settle, 0.45, damping)));
        }
        EXPECT_LT(worst, 0.01) << damping;
    }
}

TEST(VerdictCapsule, EachKindHasItsWordAndColour) {
    struct Case {
        const char* kind;
        const char* text;
        QColor colour;
    };
    Verdicts verdicts;
    // Two kinds share the warning colour, so only the word tells them apart. The last kind is
    // unknown.
    for (const auto& c : {Case{"allowed", "Allowed", theme::success}, Case{"blocked", "Blocked", theme::danger},
                          Case{"asked", "Asked you", theme::warning}, Case{"flagged", "Flagged", theme::warning},
                          Case{"denied", "", QColor()}}) {
        EXPECT_EQ(verdicts.text(c.kind), c.text) << c.kind;
        EXPECT_EQ(verdicts.colour(c.kind), c.colour) << c.kind;
    }
}

}  // namespace
}  // namespace sentora
