/*
 * Checks what the menu bar shows: how status, autopilot and a flash select the picture, which
 * surge is named, when rates appear, and how long and how often a blocked connection flashes.
 * StatusLabel is tested as functions from input to result, with expected texts built by
 * MenuBarSummary so that wording is not repeated here. BlockFlash keeps state over time and runs
 * on a manual clock, fed with the previous and the new blocked count.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>

#include "menubar/BlockFlash.h"
#include "menubar/StatusLabel.h"
#include "scheduling/ManualScheduler.h"

namespace sentora {
namespace {

using tolva::MenuBarSummary::Status;
using Mood = MascotGlyph::Mood;
using StatusLabel::Picture;

// One row of the picture table: the three inputs, then the mood and picture they must give.
struct MoodCase {
    Status status;
    bool autopilot;
    bool flashing;
    Mood mood;
    Picture picture;
};

// Autopilot changes the picture only in the protected states; observing and lockdown keep the
// head. The mood follows the status in every row, even while a flash replaces the picture.
TEST(StatusLabel, PictureFollowsStatusAutopilotAndFlash) {
    const MoodCase cases[] = {
        {Status::protectedWithBlocks(1), false, false, Mood::protected_, Picture::head},
        {Status::protectedWithBlocks(40), false, false, Mood::protected_, Picture::head},
        {Status::protected_(), false, false, Mood::protected_, Picture::head},
        {Status::protected_(), true, false, Mood::protected_, Picture::pilot},
        {Status::protectedWithBlocks(2), true, false, Mood::protected_, Picture::pilot},
        {Status::observing(), true, false, Mood::observing, Picture::head},
        {Status::lockdown(), true, false, Mood::lockdown, Picture::head},
        {Status::killSwitch(), false, false, Mood::killSwitch, Picture::head},
        // The flash wins over the pilot, but never over the kill switch.
        {Status::protected_(), true, true, Mood::protected_, Picture::blocked},
        {Status::observing(), false, true, Mood::observing, Picture::blocked},
        {Status::killSwitch(), false, true, Mood::killSwitch, Picture::head},
    };
    for (const auto& item : cases) {
        const auto look =
            StatusLabel::look({.status = item.status, .autopilot = item.autopilot, .flashing = item.flashing});
        SCOPED_TRACE(tolva::MenuBarSummary::title(item.status));
        EXPECT_EQ(look.mood, item.mood);
        EXPECT_EQ(look.picture, item.picture);
        // During a flash the name describes the event and not the status. Where the kill switch
        // suppresses the flash, the status title stays.
        EXPECT_EQ(look.pictureName, item.picture == Picture::blocked ? "Blocked a connection"
                                                                     : tolva::MenuBarSummary::title(item.status));
    }
}

TEST(StatusLabel, SurgeWithTheHighestRateWinsAndTiesGoByRegionCode) {
    EXPECT_EQ(StatusLabel::surgeToShow({}), std::nullopt);
    EXPECT_EQ(StatusLabel::surgeToShow({{"DE", {.recentBytes = 9'000'000}}, {"US", {.recentBytes = 12'000'000}}}),
              "US");
    // 20,000,001 and 20,000,009 bytes are both 2,000,000 a second: the first by code stays.
    EXPECT_EQ(StatusLabel::surgeToShow({{"NL", {.recentBytes = 20'000'009}}, {"FR", {.recentBytes = 20'000'001}}}),
              "FR");
    // One byte more than in the tie above lifts NL to 2,000,001 a second, so it wins although FR
    // comes first by code.
    EXPECT_EQ(StatusLabel::surgeToShow({{"NL", {.recentBytes = 20'000'010}}, {"FR", {.recentBytes = 20'000'001}}}),
              "NL");
}

TEST(StatusLabel, RatesShowOnlyWhenAskedAndZeroWithoutASample) {
    // Byte counts alone do not bring up the rate text; it has to be asked for.
    EXPECT_EQ(StatusLabel::look({.bytesIn = 1200, .bytesOut = 340}).rateText, std::nullopt);
    EXPECT_EQ(StatusLabel::look({.showRates = true}).rateText, tolva::MenuBarSummary::trafficText(0, 0));
    const auto look = StatusLabel::look(
        {.showRates = true, .bytesIn = 1200, .bytesOut = 340, .surges = {{"BR", {.recentBytes = 6'000'000}}}});
    EXPECT_EQ(look.rateText, tolva::MenuBarSummary::trafficText(1200, 340));
    // The tooltip stacks picture name, surge and traffic on separate lines. The rates are passed
    // in again because the look holds them only as finished text.
    EXPECT_EQ(StatusLabel::tooltip(look, 1200, 340),
              look.pictureName + "\nUnusual upload: BR\n" + tolva::MenuBarSummary::trafficText(1200, 340));
}

TEST(BlockFlash, BlocksInABurstFlashOnceAndAResetNever) {
    ManualScheduler clock;
    BlockFlash flash(clock);
    QSignalSpy changes(&flash, &BlockFlash::flashingChanged);

    flash.blockedCountChanged(5, 0);  // a reset
    EXPECT_FALSE(flash.flashing());
    flash.blockedCountChanged(0, 1);  // the first block after start always flashes
    EXPECT_TRUE(flash.flashing());
    // Nine more blocks, 0.1 s apart, arrive while the flash is on. They must neither restart nor
    // lengthen it.
    for (int count = 1; count < 10; ++count) {
        clock.advance(0.1);
        flash.blockedCountChanged(count, count + 1);
    }
    // The loop has used 0.9 s, so this lands one millisecond past the full duration counted from
    // the first block. If a later block had extended the flash, it would still be on.
    clock.advance(BlockFlash::duration - 0.9 + 0.001);
    EXPECT_FALSE(flash.flashing());
    // One change to on and one to off; the reset and the nine later blocks added none.
    EXPECT_EQ(changes.count(), 2);
}

// The gap is counted from the start of the last flash, and exactly 3.0 s is still too soon. The
// first flash is already over at 2.9 s, so a flash seen at 3.5 s must be a new one.
TEST(BlockFlash, ANewFlashNeedsMoreThanThreeSecondsSinceTheLastBegan) {
    for (const auto& [gap, flashes] : {std::pair{2.9, false}, {3.0, false}, {3.5, true}}) {
        ManualScheduler clock;
        BlockFlash flash(clock);
        flash.blockedCountChanged(0, 1);
        clock.advance(gap);
        flash.blockedCountChanged(1, 2);
        EXPECT_EQ(flash.flashing(), flashes) << "gap " << gap;
    }
}

}  // namespace
}  // namespace sentora
