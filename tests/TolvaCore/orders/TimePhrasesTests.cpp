/*
 * Checks how time phrases in a typed order become schedules, and what happens to times that no
 * schedule covers. extractSchedule cuts a known phrase out of the text, withoutUnscheduledTimes
 * cuts out a time without a schedule, and parseScheduled returns the command together with both
 * kinds of result. The tests cover these steps, the phrase table and the schedules' own hours,
 * mainly through rows of order and expected result.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "orders/OrderVocabulary.h"
#include "orders/TimePhrases.h"

namespace tolva::CommandInterpreter {
namespace {

using C = FirewallCommand;
using std::nullopt;

TEST(TimePhrases, TheLongestTimePhraseIsTakenOutWithItsSchedule) {
    // The text comes back in lower case only when a phrase was found: "Block TikTok!" keeps its
    // capitals and its mark. One phrase is taken per order, so "on weekends" (11 characters) wins
    // over "at night" (8), which stays in the text. The Chinese row shows that a phrase needs no
    // space before it.
    const std::pair<const char*, ScheduledText> cases[] = {
        {"Block TikTok at night", {"block tiktok", RuleSchedule::night}},
        {"allow Slack during work hours", {"allow slack", RuleSchedule::workHours}},
        {"bloque les jeux le week-end", {"bloque les jeux", RuleSchedule::weekends}},
        {"屏蔽抖音晚上", {"屏蔽抖音", RuleSchedule::night}},
        {"block tiktok at night on weekends", {"block tiktok at night", RuleSchedule::weekends}},
        {"block games in the evening", {"block games", RuleSchedule::evening}},
        {"Block TikTok!", {"Block TikTok!", nullopt}},
        {"block tiktok tonight", {"block tiktok tonight", nullopt}},
        {"حظر تيك توك ليلاً", {"حظر تيك توك", RuleSchedule::night}},
    };
    for (const auto& [order, expected] : cases) EXPECT_EQ(extractSchedule(order), expected) << order;

    // Start and end are minutes since midnight: 22 × 60 = 1320 and 7 × 60 = 420. The start is the
    // larger number because the range crosses midnight.
    EXPECT_EQ(RuleSchedule::night.start, 1320);
    EXPECT_EQ(RuleSchedule::night.end, 420);
    EXPECT_EQ(RuleSchedule::workHours.weekdays, (std::set<std::int64_t>{2, 3, 4, 5, 6}));
}

// A night rule holds from 22:00 to 07:00 the next morning, across midnight.
TEST(TimePhrases, TheNightScheduleRunsOverMidnight) {
    using namespace std::chrono;
    const Calendar calendar = *Calendar::inTimeZone("UTC");
    // The hour is added to a UTC day, so it matches the wall clock only because the calendar above
    // is in UTC too.
    const auto at = [](int hour, int minute) {
        const auto time = sys_days(2026y / December / 16) + hours(hour) + minutes(minute);
        return Date{static_cast<double>(duration_cast<seconds>(time.time_since_epoch()).count())};
    };
    const auto schedule = extractSchedule("block tiktok overnight").schedule;
    // Stops the test here if no schedule was found, since the optional is dereferenced below.
    ASSERT_EQ(schedule, RuleSchedule::night);
    const std::pair<int, bool> hours[] = {{21, false}, {22, true}, {23, true}, {0, true},
                                          {3, true},   {6, true},  {7, false}, {12, false}};
    // Hours 0 to 6 and 22 to 23 of one date are all active. The end is exclusive: 7:00 is outside,
    // while 6:59, checked next, is still inside.
    for (const auto& [hour, active] : hours) EXPECT_EQ(schedule->isActive(at(hour, 0), calendar), active) << hour;
    EXPECT_TRUE(schedule->isActive(at(6, 59), calendar));
}

TEST(TimePhrases, TheTableIsLongestFirstAndKeepsFamilyOrderAmongEquals) {
    const auto& phrases = vocabulary().timePhrases;
    ASSERT_FALSE(phrases.empty());
    // The longest phrases are office hours in French and Portuguese, 29 characters each.
    EXPECT_EQ(phrases.front().first, "pendant les heures de travail");
    EXPECT_EQ(phrases[1].first, "durante o horario de trabalho");
    // "la nuit" (night) and "le soir" (evening) are both seven characters: night comes first.
    const auto at = [&](std::string_view phrase) {
        // Gives the phrase's index. A phrase that is absent gives the table's size, so a missing
        // left-hand phrase fails the comparisons below.
        return std::ranges::find(phrases, phrase, &std::pair<std::string, RuleSchedule>::first) - phrases.begin();
    };
    EXPECT_LT(at("la nuit"), at("le soir"));
    EXPECT_LT(at("on weekends"), at("at night"));
}

// A time the command cannot follow is reported, never read as a name nor dropped in silence.
TEST(TimePhrases, OnlyRulesCarryAScheduleAndOtherTimesAreReported) {
    // The third field holds a time that was understood but not applied. A security level or a
    // shield cannot carry a schedule, so even a known phrase such as "at night" lands there. One
    // order can fill both fields, as "at night until 6 am" does, and an order with no command
    // reports nothing at all.
    const std::pair<const char*, ScheduledCommand> cases[] = {
        {"Block TikTok at night", {C::rule(Action::deny, nullopt, "tiktok"), RuleSchedule::night}},
        {"allow Slack during work hours", {C::rule(Action::allow, nullopt, "slack"), RuleSchedule::workHours}},
        {"paranoid mode at night", {C::securityLevel(SecurityLevel::paranoid), nullopt, "at night"}},
        {"block tiktok", {C::rule(Action::deny, nullopt, "tiktok"), nullopt}},
        {"block games in the evening", {C::shield(Shield::gaming, true), nullopt, "in the evening"}},
        {"hello at night", {}},
        // A page keeps its page: it is read from the order as typed.
        {"block example.com/path at night", {C::blockPage("example.com/path", true), nullopt, "at night"}},
        {"unblock example.com/a?b=1 on weekends", {C::blockPage("example.com/a", false), nullopt, "on weekends"}},
        {"block youtu.be/XyZ at night", {C::blockPage("youtube.com/watch?v=xyz", true), nullopt, "at night"}},
        // Times no schedule stands for.
        {"allow Zoom until 6pm", {C::rule(Action::allow, nullopt, "zoom"), nullopt, "until 6pm"}},
        {"block tiktok at night until 6 am",
         {C::rule(Action::deny, nullopt, "tiktok"), RuleSchedule::night, "until 6 am"}},
        {"autopilot until tomorrow", {C::mode(FirewallCommand::OperatingMode::autopilot), nullopt, "until tomorrow"}},
        // The order is normalised once: a full stop after a hyphenated word changes nothing.
        {"block e-mail. at night", {C::rule(Action::deny, nullopt, "mail"), RuleSchedule::night}},
        {"block e-mail.", {C::rule(Action::deny, nullopt, "mail"), nullopt}},
    };
    for (const auto& [order, expected] : cases) EXPECT_EQ(parseScheduled(order), expected) << order;
}

TEST(TimePhrases, TimesWithoutAScheduleComeOutOfTheText) {
    const std::pair<const char*, UnscheduledTime> cases[] = {
        {"allow zoom until 6pm", {"allow zoom", "until 6pm"}},
        {"block slack till 18 30 h", {"block slack", "till 18 30 h"}},
        {"block tiktok from 9 to 17", {"block tiktok", "from 9 to 17"}},
        {"block tiktok between 9am and 5pm", {"block tiktok", "between 9am and 5pm"}},
        {"allow zoom for 2 hours please", {"allow zoom please", "for 2 hours"}},
        {"autorise zoom pendant une heure", {"autorise zoom", "pendant une heure"}},
        {"bloque tiktok jusqu a midi", {"bloque tiktok", "jusqu a midi"}},
        {"sperre tiktok bis morgen", {"sperre tiktok", "bis morgen"}},
        {"block tiktok tonight", {"block tiktok", "tonight"}},
        {"屏蔽抖音今晚", {"屏蔽抖音", "今晚"}},
        {"block slack to google", {"block slack to google", nullopt}},
        {"block 9gag at 8.8.8.8", {"block 9gag at 8.8.8.8", nullopt}},
        {"", {"", nullopt}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(withoutUnscheduledTimes(text), expected) << text;
}

}  // namespace
}  // namespace tolva::CommandInterpreter
