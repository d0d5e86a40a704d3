/*
 * Checks how the protection score, its tips, its grade texts and the privacy weather follow from
 * plain inputs. A score case starts from one shared baseline, changes a few fields, runs
 * SecurityScore::compute and compares the value together with the tips, reduced to action and
 * gain. Because the expected values are sums over that baseline, changing a field in it moves the
 * results of the cases that leave the field alone. Tip wording and grade limits are tested apart,
 * and the weather table mixes conditions so that earlier rules are seen to beat later ones.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "score/PrivacyWeather.h"
#include "score/SecurityScore.h"

namespace tolva {
namespace {

using Action = SecurityScore::Tip::Action;
using Mode = FilterSettings::Mode;
using Tips = std::vector<std::pair<Action, std::int64_t>>;

// The protected baseline: alert with autopilot at home, full coverage, no telemetry seen,
// assistant on: 67 + 12 + 6 + 3 = 88 and no tips.
SecurityScore::Inputs protectedInputs() {
    // Zero telemetry seen earns 6 points. Once some is seen, 8 times the blocked share takes their
    // place: 5 of 10 blocked gives 4 and a total of 86, while blocking all of it gives 8, more
    // than the baseline has.
    return {.filterActive = true,
            .enforcing = true,
            .level = SecurityLevel::home,
            .mode = Mode::alert,
            .autopilot = true,
            .aiEnabled = true,
            .aiAvailable = true,
            .killSwitch = false,
            .ruleCoverage = 1,
            .telemetrySeen = 0,
            .telemetryBlocked = 0,
            .unsignedAppsAllowed = 0,
            .blocklistEntries = 0};
}

// Drops the texts but keeps the order, since the order of the tips is part of what the cases
// compare.
Tips tipsOf(const SecurityScore& score) {
    Tips tips;
    for (const auto& tip : score.tips) tips.emplace_back(tip.action, tip.gain);
    return tips;
}

TEST(SecurityScore, ComputesValueAndTipsInStableGainOrder) {
    // Each call edits a fresh copy of the baseline, so no case sees the changes of another. The
    // change has to take its argument by reference, or its edits are lost.
    const auto with = [](auto change) {
        auto inputs = protectedInputs();
        change(inputs);
        return inputs;
    };
    // The table pins these points: alert gives 67 with autopilot and 63 without, silent deny
    // without autopilot 65, silent allow 57. Coverage adds up to 12, the assistant 3, and an
    // unsigned app costs 4, up to 12 in total. Levels add 3 for agent, 5 for coffeeShop and 9 for
    // paranoid. With the filter off or merely watching, the result is a flat 10 or 35.
    const struct {
        SecurityScore::Inputs inputs;
        std::int64_t value;
        Tips tips;
        const char* what;
    } cases[] = {
        {with([](auto& in) { in.filterActive = false, in.killSwitch = true; }),
         10,
         {{Action::enableFilter, 60}},
         "no filter: nothing else counts, the kill switch floor included"},
        {with([](auto& in) { in.enforcing = false, in.killSwitch = true; }),
         35,
         {{Action::resumeProtection, 40}},
         "watching only"},
        {protectedInputs(), 88, {}, "the protected baseline"},
        {with([](auto& in) {
             // Telemetry gives 8 * 2 / 10 = 1.6, so blocking the rest would win 6.4, shown as 6.
             // The suggestions tip counts what lifts coverage to 0.6, not to 1: (0.6 - 0.5) * 12 =
             // 1.2, shown as 1. Coverage -0.5 fits the same sum with 13.2, shown as 13, although
             // the score itself counts that coverage as 0.
             in.autopilot = false, in.ruleCoverage = 0.5, in.telemetrySeen = 10, in.telemetryBlocked = 2;
             in.unsignedAppsAllowed = 1, in.aiEnabled = false;
         }),
         67,
         {{Action::blockTelemetry, 6},
          {Action::useAutopilot, 4},
          {Action::reviewUnsigned, 4},
          {Action::enableAI, 3},
          {Action::reviewSuggestions, 1}},
         "63 + 6 + 1.6 - 4 = 66.6 rounds up; equal gains keep the order they were added in"},
        {with([](auto& in) { in.mode = Mode::silentAllow, in.autopilot = false; }),
         78,
         {{Action::useAutopilot, 4}},
         "silent allow is 57 either way but still suggests autopilot"},
        {with([](auto& in) { in.mode = Mode::silentAllow; }), 78, {}, "silent allow with autopilot"},
        {with([](auto& in) { in.mode = Mode::silentDeny, in.autopilot = false; }), 86, {}, "silent deny"},
        {with([](auto& in) { in.level = SecurityLevel::agent; }), 91, {}, "agent bonus"},
        {with([](auto& in) { in.level = SecurityLevel::coffeeShop; }), 93, {}, "coffee shop bonus"},
        {with([](auto& in) { in.level = SecurityLevel::paranoid; }), 97, {}, "paranoid bonus"},
        {with([](auto& in) {
             // 67 + 12 + 8 + 3 = 90, and the level with its blocklist brings the other 14. The
             // later case with a single entry reaches 104 too, so three entries earn no more than
             // one.
             in.level = SecurityLevel::underAttack, in.blocklistEntries = 3, in.telemetrySeen = 4;
             in.telemetryBlocked = 4;
         }),
         100,
         {},
         "104 at most, clamped"},
        {with([](auto& in) { in.ruleCoverage = 0.59; }),
         83,
         {{Action::reviewSuggestions, 0}},
         "just below 0.6: a tip worth nothing (76 + 7.08 = 83.08)"},
        {with([](auto& in) { in.ruleCoverage = 0.6; }), 83, {}, "0.6 exactly: 7.2 points, no tip"},
        {with([](auto& in) { in.ruleCoverage = 1.5; }), 88, {}, "coverage counts up to 1"},
        {with([](auto& in) { in.ruleCoverage = -0.5; }),
         76,
         {{Action::reviewSuggestions, 13}},
         "negative coverage adds nothing"},
        {with([](auto& in) { in.telemetrySeen = 10, in.telemetryBlocked = 5; }),
         86,
         {},
         "half blocked: 4 points, no tip"},
        {with([](auto& in) { in.unsignedAppsAllowed = 5; }),
         76,
         {{Action::reviewUnsigned, 12}},
         "the unsigned penalty stops at three apps"},
        {with([](auto& in) { in.aiAvailable = false, in.aiEnabled = false; }),
         88,
         {},
         "an unavailable assistant still counts and is never suggested"},
        {with([](auto& in) { in.killSwitch = true, in.ruleCoverage = 0.5; }),
         95,
         {{Action::reviewSuggestions, 1}},
         "the kill switch lifts 82 to 95"},
        {with([](auto& in) {
             // The kill switch is a floor of 95, not a fixed value: a total already above it is
             // not pulled down and meets just the cap of 100.
             in.killSwitch = true, in.level = SecurityLevel::underAttack, in.blocklistEntries = 1;
             in.telemetrySeen = 1, in.telemetryBlocked = 1;
         }),
         100,
         {},
         "the kill switch leaves 104 clamped to 100"},
        {with([](auto& in) {
             // With nothing blocked the whole 8 telemetry points can be won, coverage 0 is 0.6 *
             // 12 = 7.2 short, shown as 7, and the unsigned tip gives back its full penalty of 12.
             in.mode = Mode::silentAllow, in.autopilot = false, in.ruleCoverage = 0;
             in.telemetrySeen = 3, in.telemetryBlocked = 0, in.unsignedAppsAllowed = 3;
             in.aiEnabled = false;
         }),
         45,
         {{Action::reviewUnsigned, 12},
          {Action::blockTelemetry, 8},
          {Action::reviewSuggestions, 7},
          {Action::useAutopilot, 4},
          {Action::enableAI, 3}},
         "57 + 0 + 0 - 12 = 45, every tip"},
    };
    for (const auto& c : cases) {
        const auto score = SecurityScore::compute(c.inputs);
        EXPECT_EQ(score.value, c.value) << c.what;
        EXPECT_EQ(tipsOf(score), c.tips) << c.what;
    }
}

TEST(SecurityScore, TipTextsNameTheirNumbers) {
    auto inputs = protectedInputs();
    inputs.telemetrySeen = 10;
    inputs.telemetryBlocked = 3;
    inputs.unsignedAppsAllowed = 5;
    const auto score = SecurityScore::compute(inputs);
    // The tips are read by index below, so a wrong count must end the test first. Three of ten
    // blocked leaves 8 - 2.4 = 5.6 to win, shown as 6, which puts the unsigned tip with its 12 in
    // front.
    ASSERT_EQ(score.tips.size(), 2u);
    EXPECT_EQ(score.tips[0].title, "Check 5 unsigned apps");
    EXPECT_EQ(score.tips[1].title, "Block tracking and telemetry");
    EXPECT_EQ(score.tips[1].detail, "7 tracking connections were allowed. Paranoid mode stops them.");

    // One app is worth 4, less than the 6 for telemetry, so its tip moves to the back. The title
    // also changes to the singular.
    inputs.unsignedAppsAllowed = 1;
    EXPECT_EQ(SecurityScore::compute(inputs).tips.back().title, "Check 1 unsigned app");
    EXPECT_EQ(SecurityScore::compute({}).tips.at(0).title, "Turn on Sentora's filter");
}

TEST(SecurityScore, Grades) {
    // Values on both sides of each limit: a better grade begins at 50, 75 and 90, with the limit
    // itself included.
    const std::pair<std::int64_t, const char*> cases[] = {
        {100, "Excellent protection"},    {90, "Excellent protection"},    {89, "Well protected"},
        {75, "Well protected"},           {74, "Good, can be better"},     {50, "Good, can be better"},
        {49, "Needs a little attention"}, {0, "Needs a little attention"},
    };
    for (const auto& [value, grade] : cases) EXPECT_EQ(SecurityScore::grade(value), grade) << value;
    EXPECT_EQ(fromRawValue<Action>("reviewUnsigned"), Action::reviewUnsigned);
    EXPECT_EQ(fromRawValue<Action>("ReviewUnsigned"), std::nullopt);
}

TEST(PrivacyWeather, FirstRuleThatHoldsWins) {
    // The kill switch beats a surge, and a surge beats the blocked count. Of 30 connections, 25
    // blocked make showers and 24 cloudy; a single block is cloudy even at night without
    // connections. Five connections are clear at hour 23, but with four the hour decides: night
    // begins between 21 and 22 and ends between 5 and 6, so it spans midnight.
    const struct {
        std::int64_t connections, blocked;
        bool surge, killSwitch;
        std::int64_t hour;
        PrivacyWeather weather;
    } cases[] = {
        {100, 100, true, true, 12, PrivacyWeather::sheltered}, {100, 100, true, false, 12, PrivacyWeather::storm},
        {30, 25, false, false, 12, PrivacyWeather::showers},   {30, 24, false, false, 12, PrivacyWeather::cloudy},
        {0, 1, false, false, 3, PrivacyWeather::cloudy},       {5, 0, false, false, 23, PrivacyWeather::clear},
        {4, 0, false, false, 22, PrivacyWeather::calmNight},   {4, 0, false, false, 21, PrivacyWeather::calm},
        {4, 0, false, false, 6, PrivacyWeather::calm},         {4, 0, false, false, 5, PrivacyWeather::calmNight},
        {0, 0, false, false, 0, PrivacyWeather::calmNight},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(currentPrivacyWeather(c.connections, c.blocked, c.surge, c.killSwitch, c.hour), c.weather)
            << c.connections << " connections, " << c.blocked << " blocked at " << c.hour;
    }
    EXPECT_EQ(allCases<PrivacyWeather>().back(), PrivacyWeather::calmNight);
    EXPECT_EQ(fromRawValue<PrivacyWeather>("calmNight"), PrivacyWeather::calmNight);
}

}  // namespace
}  // namespace tolva
