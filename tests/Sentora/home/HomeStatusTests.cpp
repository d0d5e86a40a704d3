/*
 * These tests pin down two pure mappings behind the home page: protection status and score to
 * headline, tone, button and alarm flag, and an hour's traffic to a weather look. Most
 * expectations sit in tables, where each row is one input with its full expected result, so a
 * change to wording, symbol or threshold shows up as a failing row. Two small builders supply the
 * inputs, a score with tips and a set of counts for one hour. No test shares mutable state with
 * another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "foundation/RawValue.h"
#include "home/HomeStatus.h"
#include "home/WeatherPill.h"
#include "locale/Locale.h"
#include "settings/AppUpdater.h"

namespace sentora {
namespace {

using tolva::ProtectionStatus;
using tolva::SecurityScore;
using Kind = HomeStatus::Button::Kind;

// The autopilot tip comes first and also has the larger gain, 12 against 3, so the button
// expectations hold whether tips are taken by position or by gain.
SecurityScore scoreWithTip() {
    return {.value = 60,
            .tips = {
                {.title = "Turn on the autopilot",
                 .detail = "It answers for you.",
                 .gain = 12,
                 .action = SecurityScore::Tip::Action::useAutopilot},
                {.title = "Review", .detail = "", .gain = 3, .action = SecurityScore::Tip::Action::reviewSuggestions}}};
}

TEST(HomeStatus, HeadlineToneAndButtonByStatusAndTips) {
    const SecurityScore noTips{.value = 100, .tips = {}};
    const struct {
        ProtectionStatus status;
        bool tips;
        const char* headline;
        std::string_view tone;
        Kind button;
    } cases[] = {
        {ProtectionStatus::strong, false, "This computer is protected.", "success", Kind::none},
        {ProtectionStatus::needsAttention, true, "You're protected, almost perfectly.", "warning", Kind::tip},
        {ProtectionStatus::off, true, "Protection is paused.", "danger", Kind::tip},
        {ProtectionStatus::off, false, "Protection is paused.", "danger", Kind::none},
        // Not running asks to finish setup even when the score has tips.
        {ProtectionStatus::notRunning, true, "Protection isn't running yet.", "danger", Kind::finishSetup},
        // A filter that stopped is no set-up to finish, and no moment for tips.
        {ProtectionStatus::stopped, true, "The filter stopped.", "danger", Kind::none},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(tolva::rawValue(entry.status));
        EXPECT_EQ(HomeStatus::headline(entry.status), entry.headline);
        EXPECT_EQ(HomeStatus::tone(entry.status), entry.tone);
        const auto button = HomeStatus::button(entry.status, entry.tips ? scoreWithTip() : noTips);
        EXPECT_EQ(button.kind, entry.button);
        // The alarm flag is derived here instead of being a column: the two protected states are
        // calm, and the remaining rows, which all have the "danger" tone, must alarm.
        EXPECT_EQ(HomeStatus::alarming(entry.status),
                  entry.status != ProtectionStatus::strong && entry.status != ProtectionStatus::needsAttention);
    }
    // A tip button carries the tip through: its title becomes the label, its detail the tooltip,
    // and its action is handed on unchanged.
    const auto tip = HomeStatus::button(ProtectionStatus::needsAttention, scoreWithTip());
    EXPECT_EQ(tip.title, "Turn on the autopilot");
    EXPECT_EQ(tip.tooltip, "It answers for you.");
    EXPECT_EQ(tip.symbol, "sparkles");
    EXPECT_EQ(tip.action, SecurityScore::Tip::Action::useAutopilot);
    // Together with the table row that has tips, this shows that setup is offered whatever the
    // score holds.
    EXPECT_EQ(HomeStatus::button(ProtectionStatus::notRunning, noTips).title, "Finish setup");
}

TEST(HomeStatus, TheUpdateChipShowsOnlyWhileAReleaseIsOnOffer) {
    const tolva::AppRelease release{.version = tolva::AppVersion{{2, 1, 0}},
                                    .url = tolva::URL::fixed("https://updates.invalid/Sentora.dmg")};
    // The version keeps its trailing zero, and the kind of release, minor here, does not appear in
    // the title.
    EXPECT_EQ(HomeStatus::updateChipTitle(UpdateStatus::available(release, tolva::AppVersion::Kind::minor)),
              "Update to 2.1.0");
    // Without an offer the result must be nullopt, not an empty title; a download under way hides
    // the chip too.
    for (auto state : {UpdateStatus::State::idle, UpdateStatus::State::checking, UpdateStatus::State::upToDate,
                       UpdateStatus::State::downloading, UpdateStatus::State::failed}) {
        EXPECT_EQ(HomeStatus::updateChipTitle(UpdateStatus{.state = state}), std::nullopt);
    }
}

// Sets the current hour and fills only that hour's slots, so `hour` must be a valid index; a
// negative one would become a huge number in the cast.
WeatherPill::Inputs hourOf(std::int64_t connections, std::int64_t blocked, int hour) {
    WeatherPill::Inputs inputs;
    inputs.hour = hour;
    inputs.today.connectionsByHour[static_cast<std::size_t>(hour)] = connections;
    inputs.today.blockedByHour[static_cast<std::size_t>(hour)] = blocked;
    return inputs;
}

TEST(WeatherPill, WeatherSymbolToneAndDetailOfTheHour) {
    const tolva::Locale english("en");
    // Both counts are zero, so the storm can come only from the surge. The sheltered copy keeps
    // that surge, which proves the kill switch is decided first.
    auto surging = hourOf(0, 0, 14);
    surging.surges = {{"FR", {.recentBytes = 5'000'000}}};
    auto sheltered = surging;
    sheltered.killSwitch = true;
    // Neighbouring rows fix each threshold: 25 blocked gives showers but 24 cloudy, 5 connections
    // clear but 4 calm, and hour 22 counts as night but 21 does not. One connection that was
    // blocked is cloudy, so blocks are weighed before quiet.
    const struct {
        const char* name;
        WeatherPill::Inputs inputs;
        tolva::PrivacyWeather weather;
        const char* symbol;
        const char* tone;
        const char* detail;
    } cases[] = {
        {"kill switch beats a surge", sheltered, tolva::PrivacyWeather::sheltered, "umbrella.fill", "accentSoft",
         "kill switch on"},
        {"surge", surging, tolva::PrivacyWeather::storm, "cloud.bolt.rain.fill", "danger", "unusual upload to France"},
        {"25 blocked", hourOf(30, 25, 14), tolva::PrivacyWeather::showers, "cloud.rain.fill", "accentSoft",
         "25 blocked this hour"},
        {"24 blocked", hourOf(30, 24, 14), tolva::PrivacyWeather::cloudy, "cloud.sun.fill", "accentPale",
         "24 blocked this hour"},
        {"one blocked", hourOf(1, 1, 14), tolva::PrivacyWeather::cloudy, "cloud.sun.fill", "accentPale",
         "1 blocked this hour"},
        {"5 connections", hourOf(5, 0, 14), tolva::PrivacyWeather::clear, "sun.max.fill", "warning",
         "0 blocked this hour"},
        {"4 connections by day", hourOf(4, 0, 21), tolva::PrivacyWeather::calm, "wind", "textSecondary",
         "almost nothing going out"},
        {"4 connections at night", hourOf(4, 0, 22), tolva::PrivacyWeather::calmNight, "moon.stars.fill", "accentPale",
         "almost nothing going out"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        const auto look = WeatherPill::look(entry.inputs, english);
        EXPECT_EQ(look.weather, entry.weather);
        EXPECT_EQ(look.symbol, entry.symbol);
        EXPECT_EQ(look.tone, entry.tone);
        EXPECT_EQ(look.detail, entry.detail);
        EXPECT_EQ(look.storm, entry.weather == tolva::PrivacyWeather::storm);
    }
    EXPECT_EQ(WeatherPill::look(surging, english).accessibleLabel(), "Storm, unusual upload to France");
    // Only a fragment is matched, so the rest of the tooltip can be reworded freely.
    EXPECT_NE(WeatherPill::look(surging, english).tooltip.find("World map"), std::string::npos);
}

TEST(WeatherPill, TheLargestSurgeIsNamedAndAnUnknownRegionLeavesTheNameEmpty) {
    const tolva::Locale english("en");
    auto inputs = hourOf(0, 0, 10);
    // Both rank 100,000 after dividing by ten: the first met (by region code) wins.
    inputs.surges = {{"DE", {.recentBytes = 1'000'005}}, {"FR", {.recentBytes = 1'000'009}}};
    // Comparing raw bytes would name France, since 1,000,009 exceeds 1,000,005.
    EXPECT_EQ(WeatherPill::look(inputs, english).detail, "unusual upload to Germany");
    inputs.surges = {{"DE", {.recentBytes = 1'000}}, {"FR", {.recentBytes = 1'000'009}}};
    // Here the ranks are 100 and 100,000, so the later entry wins on size.
    EXPECT_EQ(WeatherPill::look(inputs, english).detail, "unusual upload to France");
    inputs.surges = {{"QZ", {.recentBytes = 1'000}}};
    // The phrase keeps its trailing space when the region code has no name.
    EXPECT_EQ(WeatherPill::look(inputs, english).detail, "unusual upload to ");
}

TEST(WeatherPill, AClickOpensTheWorldMapWhileSomethingSurgesElseActivity) {
    EXPECT_EQ(WeatherPill::target({}), Page::connections);
    // One byte is enough: the target depends on whether there is a surge entry, not on its size.
    EXPECT_EQ(WeatherPill::target({{"FR", {.recentBytes = 1}}}), Page::globe);
}

}  // namespace
}  // namespace sentora
