#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Calendar.h"

namespace tolva {
namespace {

// The instant GNU date gives for a wall-clock text in a zone, or nothing when it refuses it.
std::optional<double> gnuDate(const std::string& zone, const std::string& wallClock) {
    const std::string command = "TZ='" + zone + "' date -d '" + wallClock + "' +%s 2>/dev/null";
    std::unique_ptr<FILE, decltype(&pclose)> output(popen(command.c_str(), "r"), &pclose);
    if (!output) return std::nullopt;
    char line[64] = {};
    if (!fgets(line, sizeof line, output.get())) return std::nullopt;
    return std::stod(line);
}

struct ClockChangeDay {
    const char* zone;
    const char* day;        // the day of the change
    const char* dayBefore;  // the day before it
    const char* firstWall;  // where that day starts on the wall clock
};

// Days that are 23 or 25 hours long, a half-hour change, and a day whose midnight is skipped.
const ClockChangeDay clockChangeDays[] = {
    {"Europe/Berlin", "2024-03-31", "2024-03-30", "00:00"},
    {"Europe/Berlin", "2024-10-27", "2024-10-26", "00:00"},
    {"America/New_York", "2024-03-10", "2024-03-09", "00:00"},
    {"America/New_York", "2024-11-03", "2024-11-02", "00:00"},
    {"Australia/Lord_Howe", "2024-10-06", "2024-10-05", "00:00"},
    {"America/Santiago", "2024-09-08", "2024-09-07", "01:00"},
};

TEST(Calendar, DaysStartAndAdvanceAsGNUDateReadsTheSameZone) {
    if (!gnuDate("UTC", "1970-01-01 00:00")) GTEST_SKIP() << "GNU date is not available";
    for (const auto& [zone, day, dayBefore, firstWall] : clockChangeDays) {
        const std::string where = std::string(zone) + " " + day;
        const auto calendar = Calendar::inTimeZone(zone);
        ASSERT_TRUE(calendar) << zone;
        const auto noon = gnuDate(zone, std::string(day) + " 12:00");
        const auto noonBefore = gnuDate(zone, std::string(dayBefore) + " 12:00");
        const auto start = gnuDate(zone, std::string(day) + " " + firstWall);
        const auto startBefore = gnuDate(zone, std::string(dayBefore) + " 00:00");
        ASSERT_TRUE(noon && noonBefore && start && startBefore) << where;

        EXPECT_EQ(calendar->startOfDay(Date{*noon}), Date{*start}) << where;
        EXPECT_EQ(calendar->startOfDay(Date{*start}), Date{*start}) << where;
        EXPECT_EQ(calendar->startOfDay(Date{*start - 1}), Date{*startBefore}) << where;
        // A calendar day keeps the wall-clock time, whatever the day's length.
        EXPECT_EQ(calendar->addingDays(Date{*noonBefore}, 1), Date{*noon}) << where;
        EXPECT_EQ(calendar->addingDays(Date{*noon}, -1), Date{*noonBefore}) << where;
        EXPECT_EQ(calendar->addingDays(Date{*startBefore}, 1), Date{*start}) << where;
        EXPECT_EQ(calendar->components(Date{*noon}).hour, 12) << where;
    }
    // The midnight that Chile skips in spring is GNU date's invalid time.
    EXPECT_EQ(gnuDate("America/Santiago", "2024-09-08 00:00"), std::nullopt);
}

TEST(Calendar, WallClockTimesInClockChangesTakeTheFirstValidTime) {
    if (!gnuDate("UTC", "1970-01-01 00:00")) GTEST_SKIP() << "GNU date is not available";
    const auto berlin = *Calendar::inTimeZone("Europe/Berlin");
    const auto springNoon = *gnuDate("Europe/Berlin", "2024-03-31 12:00");
    const auto autumnNoon = *gnuDate("Europe/Berlin", "2024-10-27 12:00");
    // 02:30 does not exist on the spring day: the clock reads 03:00 next.
    EXPECT_EQ(berlin.date(2, 30, Date{springNoon}), Date{*gnuDate("Europe/Berlin", "2024-03-31 03:00")});
    // 02:30 happens twice in autumn: the first is still summer time (00:30 UTC).
    EXPECT_EQ(berlin.date(2, 30, Date{autumnNoon}), Date{*gnuDate("UTC", "2024-10-27 00:30")});
    EXPECT_EQ(berlin.date(23, 59, Date{autumnNoon}), Date{*gnuDate("Europe/Berlin", "2024-10-27 23:59")});
    for (const auto& [hour, minute] : {std::pair{24, 0}, {-1, 0}, {12, 60}, {12, -1}})
        EXPECT_EQ(berlin.date(hour, minute, Date{autumnNoon}), std::nullopt) << hour << ":" << minute;
}

TEST(Calendar, NamesItsZone) { EXPECT_EQ(Calendar::inTimeZone("Asia/Tokyo")->timeZoneIdentifier(), "Asia/Tokyo"); }

}  // namespace
}  // namespace tolva
