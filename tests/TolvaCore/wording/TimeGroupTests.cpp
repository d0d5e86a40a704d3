/*
 * Checks three calculations: sorting dates into sections such as yesterday, turning filter state
 * and score into a protection status, and adding up a day's connections by hour. The date tests
 * pass in the current time and one fixed calendar, so their results do not depend on the machine's
 * clock or time zone. That calendar has a 23-hour day, which exposes code that counts 24-hour
 * steps instead of calendar days.
 */
#include <gtest/gtest.h>

#include <limits>

#include "wording/DailyStats.h"
#include "wording/ProtectionStatus.h"
#include "wording/TimeGroup.h"

namespace tolva {
namespace {

// Europe/Berlin moves its clocks forward in the night to 2024-03-31: that day has 23 hours.
const Calendar berlin = *Calendar::inTimeZone("Europe/Berlin");

// Takes only the calendar day from dayOf and sets the time on it. Seconds are added afterwards and
// may be negative: at(day, 0, 0, -1) is one second before that day starts.
Date at(Date dayOf, int hour, int minute, double seconds = 0) {
    return berlin.date(hour, minute, dayOf)->addingSeconds(seconds);
}

const Date firstOfApril{1711965600};  // 2024-04-01 12:00 in Berlin
const Date midsummer{1718445600};     // 2024-06-15 12:00

Date daysBefore(Date date, int days) { return *berlin.addingDays(date, -days); }

TEST(TimeGroup, SectionsAroundMidnightAndAWeekBackByCalendarDays) {
    // One minute past midnight, so that age and calendar day disagree: 23:59:30 is 90 seconds old
    // and counts as just now although it was yesterday, while 23:50 is 11 minutes old and goes to
    // yesterday.
    const Date justAfterMidnight = at(midsummer, 0, 1);
    struct Case {
        const char* what;
        Date date;
        Date now;
        TimeGroup group;
    };
    // An age under 120 seconds, or a future date, is just now whatever its day. After that the
    // calendar day decides: this week reaches back to the start of the sixth day before today, and
    // one second earlier is older.
    const Case cases[] = {
        {"119 s old", midsummer.addingSeconds(-119), midsummer, TimeGroup::justNow},
        {"120 s old", midsummer.addingSeconds(-120), midsummer, TimeGroup::earlierToday},
        {"in the future", midsummer.addingSeconds(3600 * 48), midsummer, TimeGroup::justNow},
        {"23:59:30 the evening before", at(daysBefore(midsummer, 1), 23, 59, 30), justAfterMidnight,
         TimeGroup::justNow},
        {"23:50 the evening before", at(daysBefore(midsummer, 1), 23, 50), justAfterMidnight, TimeGroup::yesterday},
        {"start of today", at(midsummer, 0, 0), midsummer, TimeGroup::earlierToday},
        {"start of six days back", at(daysBefore(midsummer, 6), 0, 0), midsummer, TimeGroup::thisWeek},
        {"a second before that", at(daysBefore(midsummer, 6), 0, 0, -1), midsummer, TimeGroup::older},
        // Yesterday had 23 hours: 24 hours before today's start is still the day before it.
        {"start of the short day", at(daysBefore(firstOfApril, 1), 0, 0), firstOfApril, TimeGroup::yesterday},
        {"half an hour before it", at(daysBefore(firstOfApril, 1), 0, 0, -1800), firstOfApril, TimeGroup::thisWeek},
    };
    for (const auto& c : cases) EXPECT_EQ(timeGroup(c.date, c.now, berlin), c.group) << c.what;
}

struct Item {
    std::string name;
    Date date;
    friend bool operator==(const Item&, const Item&) = default;
};

TEST(TimeGroup, GroupingSortsNewestFirstAndCutsWhereTheGroupChanges) {
    const Date now = midsummer;
    const Item older{"last month", daysBefore(now, 31)};
    const Item hourAgo{"an hour ago", now.addingSeconds(-3600)};
    // Same date as hourAgo: items with equal dates have to keep the order of the input.
    const Item alsoHourAgo{"also an hour ago", now.addingSeconds(-3600)};
    const Item fresh{"now", now};
    const auto sections =
        groupedByTime(std::vector<Item>{older, hourAgo, fresh, alsoHourAgo}, &Item::date, now, berlin);
    EXPECT_EQ(sections, (std::vector<TimeSection<Item>>{{TimeGroup::justNow, {fresh}},
                                                        {TimeGroup::earlierToday, {hourAgo, alsoHourAgo}},
                                                        {TimeGroup::older, {older}}}));
    EXPECT_TRUE(groupedByTime(std::vector<Item>{}, &Item::date, now, berlin).empty());
}

TEST(TimeGroup, TitlesRawValuesAndOrder) {
    const char* titles[] = {"Just now", "Earlier today", "Yesterday", "This week", "Older"};
    for (int raw = 0; raw < 5; ++raw) {
        const auto group = timeGroupFromRawValue(raw);
        ASSERT_TRUE(group);
        EXPECT_EQ(title(*group), titles[raw]);
        EXPECT_EQ(*group, allTimeGroups[static_cast<std::size_t>(raw)]);
    }
    EXPECT_EQ(timeGroupFromRawValue(5), std::nullopt);
    EXPECT_EQ(timeGroupFromRawValue(-1), std::nullopt);
    EXPECT_LT(TimeGroup::justNow, TimeGroup::older);
}

TEST(ProtectionStatus, FromProtectionFilterAndScore) {
    struct Case {
        bool running;
        bool on;
        int score;
        ProtectionStatus status;
        const char* title;
        bool stopped = false;
    };
    // Switched off, the status is off even if the filter was stopped or the score is 100. Switched
    // on but not running, it is stopped or not running despite a score of 100. For a running
    // filter 75 is the lowest strong score.
    const Case cases[] = {
        {true, true, 74, ProtectionStatus::needsAttention, "Needs attention"},
        {true, true, 75, ProtectionStatus::strong, "Strong"},
        {true, false, 100, ProtectionStatus::off, "Off"},
        {false, false, 0, ProtectionStatus::off, "Off"},
        {false, true, 100, ProtectionStatus::notRunning, "Not running"},
        {false, true, 100, ProtectionStatus::stopped, "Stopped", true},
        {false, false, 100, ProtectionStatus::off, "Off", true},
    };
    for (const auto& c : cases) {
        const ProtectionStatus status = protectionStatus(c.running, c.on, c.score, c.stopped);
        EXPECT_EQ(status, c.status) << c.title;
        EXPECT_EQ(title(status), c.title);
    }
    EXPECT_EQ(
        detail(ProtectionStatus::notRunning),
        "Protection is switched on, but the Vigila filter isn't running yet. Open Setup to finish turning it on.");
    EXPECT_EQ(fromRawValue<ProtectionStatus>("needsAttention"), ProtectionStatus::needsAttention);
    EXPECT_EQ(fromRawValue<ProtectionStatus>("Strong"), std::nullopt);
}

TEST(DailyStats, CountsTheDayOfNowByHour) {
    const Date now = at(firstOfApril, 15, 0);
    // Start of the next day, the first moment that no longer counts; the sample one second before
    // it goes into hour 23.
    const Date tomorrow = *berlin.addingDays(at(firstOfApril, 0, 0), 1);
    // Samples hold a date, connections and blocked connections. Hour 9 adds up to 2 + 3 = 5 with 0
    // + 2 = 2 blocked, and hour 23 to 5 + 4 = 9 with 1 + 0 = 1. The sample at 23:30 counts
    // although now is 15:00, because the whole day is taken.
    const std::vector<DailyStats::Sample> samples = {
        {at(firstOfApril, 23, 30), 5, 1},     {at(firstOfApril, 9, 5), 2, 0}, {at(firstOfApril, 9, 55), 3, 2},
        {at(firstOfApril, 0, 0), 1, 1},       {tomorrow, 100, 100},           {tomorrow.addingSeconds(-1), 4, 0},
        {at(firstOfApril, 0, 0, -1), 50, 50},
    };
    // Only 01:00 and now fall on the day, which gives the 2 expected below.
    const std::vector<Date> reviews = {at(firstOfApril, 1, 0), tomorrow, at(firstOfApril, 0, 0, -60), now};
    const DailyStats stats = DailyStats::build(samples, reviews, now, berlin);
    DailyStats expected;
    expected.connectionsByHour[0] = 1;
    expected.blockedByHour[0] = 1;
    expected.connectionsByHour[9] = 5;
    expected.blockedByHour[9] = 2;
    expected.connectionsByHour[23] = 9;
    expected.blockedByHour[23] = 1;
    expected.connections = 15;
    expected.blocked = 4;
    expected.aiReviews = 2;
    EXPECT_EQ(stats, expected);
    EXPECT_EQ(DailyStats::build({}, {}, now, berlin), DailyStats::empty);
}

TEST(DailyStats, CountersAtTheLargestCountStayThere) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    const Date now = at(firstOfApril, 15, 0);
    // One more on top of the largest value would overflow, which is undefined for signed integers,
    // so the sums have to stop there. The 10:00 sample has an hour of its own and adds to the
    // total alone.
    const std::vector<DailyStats::Sample> samples = {
        {at(firstOfApril, 9, 0), largest, largest}, {at(firstOfApril, 9, 30), 1, 1}, {at(firstOfApril, 10, 0), 1, 0}};
    const DailyStats stats = DailyStats::build(samples, {}, now, berlin);
    EXPECT_EQ(stats.connectionsByHour[9], largest);
    EXPECT_EQ(stats.blockedByHour[9], largest);
    EXPECT_EQ(stats.connections, largest);
    EXPECT_EQ(stats.blocked, largest);
}

}  // namespace
}  // namespace tolva
