#include <gtest/gtest.h>

#include <chrono>

#include "orders/OrderVocabulary.h"
#include "orders/TimePhrases.h"

namespace tolva::CommandInterpreter {
namespace {

using C = FirewallCommand;
using std::nullopt;

TEST(TimePhrases, TheLongestTimePhraseIsTakenOutWithItsSchedule) {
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

    EXPECT_EQ(RuleSchedule::night.start, 1320);
    EXPECT_EQ(RuleSchedule::night.end, 420);
    EXPECT_EQ(RuleSchedule::workHours.weekdays, (std::set<std::int64_t>{2, 3, 4, 5, 6}));
}

// A night rule holds from 22:00 to 07:00 the next morning, across midnight.
TEST(TimePhrases, TheNightScheduleRunsOverMidnight) {
    using namespace std::chrono;
    const Calendar calendar = *Calendar::inTimeZone("UTC");
    const auto at = [](int hour, int minute) {
        const auto time = sys_days(2026y / December / 16) + hours(hour) + minutes(minute);
        return Date{static_cast<double>(duration_cast<seconds>(time.time_since_epoch()).count())};
    };
    const auto schedule = extractSchedule("block tiktok overnight").schedule;
    ASSERT_EQ(schedule, RuleSchedule::night);
    const std::pair<int, bool> hours[] = {{21, false}, {22, true}, {23, true}, {0, true},
                                          {3, true},   {6, true},  {7, false}, {12, false}};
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
        return std::ranges::find(phrases, phrase, &std::pair<std::string, RuleSchedule>::first) - phrases.begin();
    };
    EXPECT_LT(at("la nuit"), at("le soir"));
    EXPECT_LT(at("on weekends"), at("at night"));
}

TEST(TimePhrases, OnlyRulesCarryASchedule) {
    const std::pair<const char*, ScheduledCommand> cases[] = {
        {"Block TikTok at night", {C::rule(Action::deny, nullopt, "tiktok"), RuleSchedule::night}},
        {"allow Slack during work hours", {C::rule(Action::allow, nullopt, "slack"), RuleSchedule::workHours}},
        {"paranoid mode at night", {C::securityLevel(SecurityLevel::paranoid), nullopt}},
        {"block tiktok", {C::rule(Action::deny, nullopt, "tiktok"), nullopt}},
        // A page keeps its page: it is read from the order as typed.
        {"block example.com/path at night", {C::blockPage("example.com/path", true), nullopt}},
        {"unblock example.com/a?b=1 on weekends", {C::blockPage("example.com/a", false), nullopt}},
    };
    for (const auto& [order, expected] : cases) EXPECT_EQ(parseScheduled(order), expected) << order;
}

}  // namespace
}  // namespace tolva::CommandInterpreter
