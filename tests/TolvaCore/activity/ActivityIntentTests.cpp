/*
 * Feeds typed orders in several languages to ActivityIntent::parse and compares the result with
 * the expected start, stop or nothing. Most tests are tables run through expectReadings, with the
 * current time and the Berlin calendar fixed so that expected ends can be written as seconds from
 * now. The clock-change test passes its own times instead, and the last test checks the intent
 * value itself without parsing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "activity/ActivityIntent.h"

namespace tolva {
namespace {

// Built on the first call and shared from then on. The result of inTimeZone is dereferenced
// unchecked, so the zone must be available where the tests run.
const Calendar& berlin() {
    static const Calendar calendar = *Calendar::inTimeZone("Europe/Berlin");
    return calendar;
}

// Wednesday 10 June 2026, 16:00 in Berlin (summer time).
constexpr Date fourPM{1'781'100'000};

// An empty intent means that the order is not understood, which differs from a start without an
// end.
struct Case {
    const char* order;
    std::optional<ActivityIntent> intent;
};

ActivityIntent startAt(ActivityProfile profile, double secondsAfterNow) {
    return ActivityIntent::start(profile, fourPM.addingSeconds(secondsAfterNow));
}

// A mismatch does not end the loop, so one run shows all orders that are misread.
void expectReadings(std::initializer_list<Case> cases, Date now = fourPM) {
    for (const Case& c : cases) EXPECT_EQ(ActivityIntent::parse(c.order, now, berlin()), c.intent) << c.order;
}

TEST(ActivityIntent, ReadsWhichProfileAnOrderStartsOrStops) {
    using P = ActivityProfile;
    const auto stop = ActivityIntent::stop();
    const auto start = [](P profile) { return ActivityIntent::start(profile); };
    // A stop word needs more than itself: "stop" alone is nothing and "stop homework" stops, yet
    // "Stop shopping" starts private shopping. Where two profiles are named, as in "homework
    // focus", focus wins. "international" must not match by sharing its beginning with
    // "internship".
    expectReadings({
        {"", std::nullopt},
        {"   \n", std::nullopt},
        {"stop", std::nullopt},
        {"block tiktok", std::nullopt},
        {"I\u2019m done", stop},
        {"stop homework", stop},
        {"end focus", stop},
        {"quit profile", stop},
        {"Para de estudiar", stop},
        {"para o dever de casa", stop},
        {"я закончил", stop},
        {"我做完了", stop},
        {"Stop shopping", start(P::privateShopping)},
        {"book a flight without being tracked", start(P::privateShopping)},
        {"deep work", start(P::focus)},
        {"international", std::nullopt},
        {"internship", start(P::work)},
        {"ＨＯＭＥＷＯＲＫ", start(P::schoolwork)},
        {"Révisions", start(P::schoolwork)},
        {"домашняя работа", start(P::schoolwork)},
        {"homework focus", start(P::focus)},
        {"مذاكرة", start(P::schoolwork)},
    });
}

// Polish and Turkish letters with a stroke or without a dot have no decomposition, so accent
// folding alone leaves them, and the orders miss their word lists.
TEST(ActivityIntent, PolishAndTurkishOrdersMatchTheirWordLists) {
    using P = ActivityProfile;
    // The letters in question are the ł of "Skończyłem" and the ı of "çalışacağım"; ń, ş, ç and ğ
    // do decompose. "ALIŞVERİŞ" also needs its two capital forms of i to match the lower-case
    // word.
    expectReadings({
        {"Skończyłem", ActivityIntent::stop()},
        {"skończyłam na dziś", ActivityIntent::stop()},
        {"zakończ skupienie", ActivityIntent::stop()},
        {"ders çalışacağım 2 saat", startAt(P::schoolwork, 7200)},
        {"ALIŞVERİŞ", ActivityIntent::start(P::privateShopping)},
        {"iş yerinde", ActivityIntent::start(P::work)},
        {"uçak bileti alacağım", ActivityIntent::start(P::privateShopping)},
        {"satın almak istiyorum", ActivityIntent::start(P::privateShopping)},
    });
}

TEST(ActivityIntent, ReadsDurationsAndClockTimes) {
    using P = ActivityProfile;
    // Clock times mean the next such time strictly after now: at 16:00, "until 3pm" is 23 hours
    // away and "until 16" a full 24. An impossible time such as 24 or 9:75 leaves the start
    // without an end, even when a duration follows. Only the first unit of "2 hours 30 minutes"
    // counts, giving 7200, whereas "1h30" gives 5400.
    expectReadings({
        {"Homework for 2 hours", startAt(P::schoolwork, 7200)},
        {"homework focus 1h30", startAt(P::focus, 5400)},
        {"homework focus 1h 30", startAt(P::focus, 5400)},
        {"focus until 5pm", startAt(P::focus, 3600)},
        {"focus until 3pm", startAt(P::focus, 23 * 3600)},
        {"focus until 16", startAt(P::focus, 24 * 3600)},
        {"focus until 17h30", startAt(P::focus, 5400)},
        {"focus until 12am", startAt(P::focus, 8 * 3600)},
        {"focus until 12pm", startAt(P::focus, 20 * 3600)},
        {"focus until 1230", startAt(P::focus, 20 * 3600)},
        {"focus until 24", ActivityIntent::start(P::focus)},
        {"focus until 9:75 for 2 hours", ActivityIntent::start(P::focus)},
        {"focus 2 hours 30 minutes", startAt(P::focus, 7200)},
        {"focus for 90 min", startAt(P::focus, 5400)},
        {"专注2小时", startAt(P::focus, 7200)},
        {"concentrate 2 hours", startAt(P::focus, 7200)},
        {"focus jusqu'à 18h", startAt(P::focus, 7200)},
        {"focus ٢ ساعات", ActivityIntent::start(P::focus)},
    });
}

TEST(ActivityIntent, ClockTimesFollowClockChanges) {
    using P = ActivityProfile;
    // 29 March 2026: Berlin's clocks jump from 02:00 to 03:00.
    const Date oneAM{1'774'742'400};
    // 02:30 does not exist that night, so the end is the first instant after the gap, 03:00 summer
    // time, and not 03:30. That is one hour after 01:00.
    const Date threeAMSummer{1'774'746'000};
    EXPECT_EQ(ActivityIntent::parse("focus until 2:30", oneAM, berlin()),
              ActivityIntent::start(P::focus, threeAMSummer));
    const Date dayBeforeAtFourPM{1'774'710'000};
    EXPECT_EQ(ActivityIntent::parse("focus until 2:30", dayBeforeAtFourPM, berlin()),
              ActivityIntent::start(P::focus, threeAMSummer));
    // 25 October 2026: 02:30 happens twice; the first one counts.
    const Date halfPastMidnight{1'792'881'000};
    // Two hours after 00:30, still in summer time; the second 02:30 comes another 3600 seconds
    // later.
    const Date firstHalfPastTwo{1'792'888'200};
    EXPECT_EQ(ActivityIntent::parse("focus until 2:30", halfPastMidnight, berlin()),
              ActivityIntent::start(P::focus, firstHalfPastTwo));
}

TEST(ActivityIntent, EqualityAndAccessors) {
    const auto withEnd = ActivityIntent::start(ActivityProfile::work, fourPM);
    EXPECT_EQ(withEnd.profile(), ActivityProfile::work);
    EXPECT_EQ(withEnd.end(), fourPM);
    // The end takes part in equality, so an open start differs from one with an end, and one
    // second is enough to tell two ends apart.
    EXPECT_NE(withEnd, ActivityIntent::start(ActivityProfile::work));
    EXPECT_NE(withEnd, ActivityIntent::start(ActivityProfile::work, fourPM.addingSeconds(1)));
    EXPECT_EQ(ActivityIntent::stop(), ActivityIntent::stop());
    EXPECT_EQ(ActivityIntent::stop().profile(), std::nullopt);
    EXPECT_EQ(ActivityIntent::stop().end(), std::nullopt);
}

}  // namespace
}  // namespace tolva
