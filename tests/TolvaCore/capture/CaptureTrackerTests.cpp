/*
 * Feeds a CaptureTracker successive snapshots and compares the changes that each update returns.
 * The tracker keeps its open sessions in active between calls, so the result of a step depends on
 * the steps before it and their order matters. The scenario table flattens changes into short text
 * lines to check order, user and attribution. Ids, times and whole session records are left to the
 * separate tests after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/CaptureTracker.h"

namespace tolva {
namespace {

constexpr std::int32_t ownPID = 100;

// Fills in only the pid and the name; the three optional fields between them stay empty.
CaptureUser user(std::int32_t pid, std::string name) {
    return CaptureUser{pid, std::nullopt, std::nullopt, std::nullopt, std::move(name)};
}

const CaptureUser self = user(ownPID, "Sentora");
const CaptureUser talk = user(201, "Talk");
const CaptureUser notes = user(202, "Notes");
const CaptureUser browser = user(203, "Browser");

// One change as "started camera Talk likely": kind, device, user (or "-") and attribution.
std::string describe(const CaptureChange& change) {
    // Indexed by the numeric value of the change kind, so the order here must match the order of
    // the enumerators.
    static constexpr const char* kinds[] = {"started", "updated", "ended"};
    const auto& s = change.session;
    return std::string(kinds[static_cast<int>(change.kind)]) + " " + std::string(rawValue(s.device)) + " " +
           (s.user ? s.user->name : "-") + " " + std::string(rawValue(s.attribution));
}

// Keeps the order of the changes, so comparing the lines also checks the sequence in which they
// were reported.
std::vector<std::string> describe(const std::vector<CaptureChange>& changes) {
    std::vector<std::string> lines;
    for (const auto& change : changes) lines.push_back(describe(change));
    return lines;
}

using Lines = std::vector<std::string>;

// One snapshot and the lines its update must return; an empty list means that the update reports
// nothing.
struct Step {
    CaptureSnapshot snapshot;
    Lines changes;
};

// The steps share one tracker, so a later step starts from the sessions that earlier ones left
// open.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

TEST(CaptureTracker, ReportsChangesInOrder) {
    // A snapshot gives the camera state, the audio users, the frontmost app and, optionally, the
    // camera's holders. A starting camera takes its user from the holders as exact, then from the
    // first audio user or the frontmost app as likely, and otherwise stays unknown. So {true,
    // {talk}, browser, {notes}} starts the camera with Notes, although Talk records and Browser is
    // in front. The own process is passed over in each of these roles. A guessed user stays: the
    // camera still ends as Notes after Notes has stopped recording.
    const Scenario scenarios[] = {
        {"the application's own capture is never tracked", {{{true, {self}, self}, {"started camera - unknown"}}}},
        {"camera goes to the first audio user; its microphone session follows",
         {{{true, {talk}, browser}, {"started camera Talk likely", "started microphone Talk exact"}}}},
        {"the frontmost app is taken only when nobody records audio",
         {{{true, {}, browser}, {"started camera Browser likely"}},
          {{true, {talk}, browser}, {"started microphone Talk exact"}}}},
        {"a camera without a user takes the first later audio user, never a later frontmost app",
         {{{true, {}, std::nullopt}, {"started camera - unknown"}},
          {{true, {}, browser}, {}},
          {{true, {notes, talk}, browser},
           {"updated camera Notes likely", "started microphone Notes exact", "started microphone Talk exact"}},
          {{true, {talk}, browser}, {"ended microphone Notes exact"}},
          {{false, {talk}, browser}, {"ended camera Notes likely"}}}},
        {"two audio users leave in one step in the order they started",
         {{{false, {talk, notes}, std::nullopt}, {"started microphone Talk exact", "started microphone Notes exact"}},
          {{false, {}, std::nullopt}, {"ended microphone Talk exact", "ended microphone Notes exact"}}}},
        {"camera change first, then endings, then starts in snapshot order",
         {{{true, {talk}, std::nullopt}, {"started camera Talk likely", "started microphone Talk exact"}},
          {{false, {browser, notes}, std::nullopt},
           {"ended camera Talk likely", "ended microphone Talk exact", "started microphone Browser exact",
            "started microphone Notes exact"}}}},
        {"a camera can start again right after it ended",
         {{{true, {}, browser}, {"started camera Browser likely"}},
          {{false, {}, browser}, {"ended camera Browser likely"}},
          {{true, {}, std::nullopt}, {"started camera - unknown"}}}},
        {"nothing running on an empty tracker changes nothing", {{{false, {}, browser}, {}}}},
        {"the process holding the camera is its user for sure, before any guess",
         {{{true, {talk}, browser, {notes}}, {"started camera Notes exact", "started microphone Talk exact"}}}},
        {"a camera without a user takes its holder once the system names one",
         {{{true, {}, std::nullopt}, {"started camera - unknown"}},
          {{true, {}, std::nullopt, {self}}, {}},
          {{true, {talk}, std::nullopt, {browser}},
           {"updated camera Browser exact", "started microphone Talk exact"}}}},
    };
    for (const auto& scenario : scenarios) {
        // A fresh tracker for each scenario keeps open sessions from leaking into the next one.
        CaptureTracker tracker(ownPID);
        double now = 1000;
        for (std::size_t i = 0; i < scenario.steps.size(); ++i) {
            const auto& step = scenario.steps[i];
            // The clock moves on five seconds before each call, so the first step runs at 1005.
            // The lines hold no times, so the values don't affect the comparison.
            EXPECT_EQ(describe(tracker.update(step.snapshot, Date{now += 5})), step.changes)
                << scenario.name << ", step " << i + 1;
        }
    }
}

TEST(CaptureTracker, EndedSessionsCarryTheStepTimeAndLeaveActive) {
    CaptureTracker tracker(ownPID);
    const auto started = tracker.update({true, {talk}, std::nullopt}, Date{1000});
    // Stops the test here on a wrong count, because the code below indexes both elements.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(tracker.active.size(), 2u);
    EXPECT_EQ(started[0].session.start, Date{1000});
    // The camera and microphone sessions share a user and a start time, so the id is what
    // identifies each of them.
    EXPECT_NE(started[0].session.id, started[1].session.id);

    const auto ended = tracker.update({false, {}, std::nullopt}, Date{1060});
    ASSERT_EQ(ended.size(), 2u);
    // Copies the started session and sets only its end. Comparing whole records then proves that
    // the id, start, user and attribution did not change while the session was open, and that
    // sessions end in the order they started.
    for (std::size_t i = 0; i < 2; ++i) {
        auto expected = started[i].session;
        expected.end = Date{1060};
        EXPECT_EQ(ended[i].session, expected);
    }
    EXPECT_TRUE(tracker.active.empty());
}

TEST(CaptureTracker, SessionsFollowTheProcessIdAlone) {
    CaptureTracker tracker(std::nullopt);
    const auto first = tracker.update({false, {talk}, std::nullopt}, Date{1});
    // The same pid under another name is the same session; nothing of the user record is refreshed.
    EXPECT_TRUE(tracker.update({false, {user(talk.pid, "Talk Helper")}, std::nullopt}, Date{2}).empty());
    // Still the record from the first update, with the name Talk rather than Talk Helper.
    EXPECT_EQ(tracker.active.at(0).user, talk);

    // The returned changes are ignored; this step only closes the session, so that the next update
    // has to open a new one for the same pid.
    tracker.update({false, {}, std::nullopt}, Date{3});
    const auto again = tracker.update({false, {talk}, std::nullopt}, Date{4});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(again[0].session.id, first[0].session.id) << "recording again is a new session";

    // Without an own pid nothing is dropped: pid 100 is an ordinary process.
    EXPECT_EQ(describe(tracker.update({false, {talk, self}, std::nullopt}, Date{5})),
              Lines{"started microphone Sentora exact"});
}

}  // namespace
}  // namespace tolva
