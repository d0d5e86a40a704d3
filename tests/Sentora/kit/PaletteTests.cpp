#include <gtest/gtest.h>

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
    const std::pair<int, double> delays[] = {{0, 0}, {1, 0.04}, {2, 0.08}, {11, 0.44}, {12, 0.48}, {30, 0.48}, {-1, 0}};
    MotionValues qml;
    for (const auto& [index, seconds] : delays) {
        EXPECT_NEAR(motion::staggerDelay(index), seconds, 1e-12) << index;
        EXPECT_EQ(qml.staggerDelay(index), static_cast<int>(std::lround(seconds * 1000))) << index;
    }
}

TEST(VerdictCapsule, EachKindHasItsWordAndColour) {
    struct Case {
        const char* kind;
        const char* text;
        QColor colour;
    };
    Verdicts verdicts;
    for (const auto& c : {Case{"allowed", "Allowed", theme::success}, Case{"blocked", "Blocked", theme::danger},
                          Case{"asked", "Asked you", theme::warning}, Case{"flagged", "Flagged", theme::warning},
                          Case{"denied", "", QColor()}}) {
        EXPECT_EQ(verdicts.text(c.kind), c.text) << c.kind;
        EXPECT_EQ(verdicts.colour(c.kind), c.colour) << c.kind;
    }
}

}  // namespace
}  // namespace sentora
