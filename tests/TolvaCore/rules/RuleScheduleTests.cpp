/*
 * Checks when a schedule is active, given an instant and a calendar that turns it into local time.
 * Windows are minutes after midnight with a set of weekdays, numbered from Sunday as 1. The tests
 * cover windows that cross midnight, a clock change, equality and the printing of clock times.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "rules/Rule.h"

namespace tolva {
namespace {

using namespace std::chrono;

// The instant of a UTC wall-clock reading.
Date utc(year_month_day day, int hour, int minute) {
    // Counts seconds from 1970: Friday 2026-12-18 at 23:00 becomes 1797552000 + 82800 =
    // 1797634800.
    const auto time = sys_days(day) + hours(hour) + minutes(minute);
    return Date{static_cast<double>(duration_cast<seconds>(time.time_since_epoch()).count())};
}

// Dates in December 2026: the 18th is a Friday.
constexpr auto thursday = 2026y / December / 17;
constexpr auto friday = 2026y / December / 18;
constexpr auto saturday = 2026y / December / 19;
constexpr auto sunday = 2026y / December / 20;
constexpr auto monday = 2026y / December / 21;
constexpr auto wednesday = 2026y / December / 16;

TEST(RuleSchedule, WindowsFollowTheTableOfCases) {
    const Calendar calendar = *Calendar::inTimeZone("UTC");
    // Runs from 22:00 to 07:00 and belongs to the day it starts on. Saturday 03:00 is therefore
    // active, as the window opened on Friday, while Friday 03:00 would need one opened on
    // Thursday.
    const RuleSchedule fridayNight{1320, 420, {6}};
    // An equal start and end mean the whole day: Sunday 00:00 is active although the start is
    // 10:00.
    const RuleSchedule sundayAllDay{600, 600, {1}};
    struct Case {
        // A reference, so the schedule named in a row must outlive the table.
        const RuleSchedule& schedule;
        year_month_day day;
        int hour, minute;
        bool active;
    };
    // Pairs one minute apart fix the edges: the start is included and the end is not, so 17:59 is
    // active and 18:00 is not.
    const Case cases[] = {
        {RuleSchedule::night, wednesday, 23, 30, true},
        {RuleSchedule::night, saturday, 6, 59, true},
        {RuleSchedule::night, saturday, 7, 0, false},
        {RuleSchedule::night, saturday, 21, 59, false},
        {RuleSchedule::night, monday, 0, 0, true},
        {fridayNight, friday, 23, 0, true},
        {fridayNight, saturday, 3, 0, true},
        {fridayNight, friday, 3, 0, false},
        {fridayNight, saturday, 23, 0, false},
        {RuleSchedule::workHours, wednesday, 9, 0, true},
        {RuleSchedule::workHours, wednesday, 17, 59, true},
        {RuleSchedule::workHours, wednesday, 18, 0, false},
        {RuleSchedule::workHours, wednesday, 8, 59, false},
        {RuleSchedule::workHours, saturday, 10, 0, false},
        {RuleSchedule::weekends, saturday, 0, 0, true},
        {RuleSchedule::weekends, sunday, 23, 59, true},
        {RuleSchedule::weekends, friday, 23, 59, false},
        {RuleSchedule::evening, thursday, 18, 0, true},
        {RuleSchedule::evening, thursday, 22, 0, false},
        {sundayAllDay, sunday, 0, 0, true},
        {sundayAllDay, sunday, 23, 59, true},
        {sundayAllDay, monday, 10, 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.schedule.isActive(utc(c.day, c.hour, c.minute), calendar), c.active)
            << c.schedule.start << "-" << c.schedule.end << " on " << static_cast<unsigned>(c.day.day()) << " at "
            << c.hour << ":" << c.minute;
    }
}

TEST(RuleSchedule, EmptyWeekdaysMeanEveryDay) {
    const Calendar calendar = *Calendar::inTimeZone("UTC");
    const RuleSchedule everyDay{540, 1080, {}};
    const RuleSchedule allSeven{540, 1080, {1, 2, 3, 4, 5, 6, 7}};
    // The 14th to the 20th run from Monday to Sunday. The hours fall before, at the start of,
    // inside, at the end of and after the window.
    for (int day = 14; day <= 20; ++day) {
        for (int hour : {0, 9, 12, 18, 23}) {
            const Date date = utc(2026y / December / day, hour, 0);
            EXPECT_EQ(everyDay.isActive(date, calendar), allSeven.isActive(date, calendar));
        }
    }
}

TEST(RuleSchedule, FollowsLocalTimeAcrossADaylightSavingChange) {
    // Berlin moves from 02:00 CET to 03:00 CEST on Sunday 2026-03-29.
    const Calendar berlin = *Calendar::inTimeZone("Europe/Berlin");
    constexpr auto changeDay = 2026y / March / 29;
    EXPECT_TRUE(RuleSchedule::night.isActive(utc(changeDay, 0, 30), berlin));               // 01:30 CET
    EXPECT_TRUE(RuleSchedule::night.isActive(utc(changeDay, 4, 59), berlin));               // 06:59 CEST
    // Under the old offset of one hour this would be 06:00, still inside the night, so the check
    // fails if the change is missed.
    EXPECT_FALSE(RuleSchedule::night.isActive(utc(changeDay, 5, 0), berlin));               // 07:00 CEST
    EXPECT_TRUE(RuleSchedule::weekends.isActive(utc(changeDay, 21, 59), berlin));           // 23:59 Sunday
    EXPECT_FALSE(RuleSchedule::weekends.isActive(utc(changeDay, 22, 0), berlin));           // 00:00 Monday
    EXPECT_TRUE(RuleSchedule::workHours.isActive(utc(2026y / March / 30, 7, 0), berlin));   // 09:00 CEST Monday
    EXPECT_FALSE(RuleSchedule::workHours.isActive(utc(2026y / March / 27, 7, 0), berlin));  // 08:00 CET Friday
}

TEST(RuleSchedule, UnknownTimeZonesAreRefused) {
    // An unknown name gives an empty result. The other tests dereference theirs directly, so the
    // zones they name must exist.
    EXPECT_FALSE(Calendar::inTimeZone("Mars/Olympus_Mons"));
    EXPECT_TRUE(Calendar::inTimeZone("America/New_York"));
}

TEST(RuleSchedule, EqualityIgnoresWeekdayOrder) {
    EXPECT_EQ((RuleSchedule{0, 10, {3, 1}}), (RuleSchedule{0, 10, {1, 3}}));
    // Equal schedules must hash alike, so the hash may not depend on the order in which weekdays
    // were given.
    EXPECT_EQ(std::hash<RuleSchedule>{}(RuleSchedule{0, 10, {3, 1}}),
              std::hash<RuleSchedule>{}(RuleSchedule{0, 10, {1, 3}}));
    EXPECT_NE((RuleSchedule{0, 10, {}}), (RuleSchedule{0, 11, {}}));
}

TEST(RuleSchedule, ClockTextsGoRoundTheClock) {
    // Minutes wrap at 1440 in both directions: 2900 - 2880 = 20 gives 00:20, and -60 + 1440 = 1380
    // gives 23:00. For INT64_MIN the remainder is -1088, and adding 1440 gives 352, or 05:52. The
    // remainder has to come first, since adding a day to INT64_MAX or negating INT64_MIN would
    // overflow.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "00:00"},  {420, "07:00"},  {1439, "23:59"},      {1440, "00:00"},      {-60, "23:00"},
        {-1, "23:59"}, {2900, "00:20"}, {INT64_MIN, "05:52"}, {INT64_MAX, "18:07"},
    };
    for (const auto& [minutes, text] : cases) EXPECT_EQ(RuleSchedule::clockText(minutes), text) << minutes;
}

}  // namespace
}  // namespace tolva
