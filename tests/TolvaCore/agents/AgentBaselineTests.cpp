/*
 * Drives an agent's traffic baseline through observe() and approve() with hand-made times and
 * checks the signals and the state left behind. Observations first teach the baseline which
 * destinations and hourly volumes are usual; after the learning period, new destinations and large
 * uploads raise signals. Times are offsets from one fixed midnight, and `watching` is the first
 * moment after learning. Order matters within the tests, because each observation changes the
 * hour's total, the peak and the destinations that later ones are judged by.
 */
#include <gtest/gtest.h>

#include <string>

#include "agents/AgentBaseline.h"

namespace tolva {
namespace {

constexpr double hour = 3600;
// 2026-01-01 00:00:00 UTC, a whole hour since 1970.
constexpr Date midnight{1'767'225'600};

// Since midnight is a whole hour, at(n * hour) falls exactly on the start of a clock hour.
Date at(double secondsAfterMidnight) { return midnight.addingSeconds(secondsAfterMidnight); }

// A baseline started at midnight, past learning from `watching` on.
AgentBaseline newBaseline() { return AgentBaseline("claude-code", midnight); }
const Date watching = midnight.addingSeconds(AgentBaseline::learningPeriod);

TEST(AgentBaseline, StartsInItsClockHourAndRollsOverAtTheNextOne) {
    AgentBaseline baseline("cursor", at(10 * hour + 3599));
    EXPECT_EQ(baseline.started, at(10 * hour + 3599));
    // The hour is rounded down to the clock hour and does not start with the baseline, so one
    // second later it is already over.
    EXPECT_EQ(baseline.hourStart, at(10 * hour));
    EXPECT_TRUE(baseline.destinations.empty());

    baseline.observe("api.cursor.sh", 500, at(10 * hour + 3599));
    EXPECT_EQ(baseline.hourUpload, 500);
    // The first observation in a later hour closes the old one: its 500 bytes become the peak and
    // the new total starts with this observation's 70.
    baseline.observe("api.cursor.sh", 70, at(11 * hour));
    EXPECT_EQ(baseline.hourStart, at(11 * hour));
    EXPECT_EQ(baseline.hourUpload, 70);
    EXPECT_EQ(baseline.peakHourlyUpload, 500);

    // A clock that goes back keeps the current hour counting.
    baseline.observe("api.cursor.sh", 30, at(9 * hour));
    EXPECT_EQ(baseline.hourStart, at(11 * hour));
    EXPECT_EQ(baseline.hourUpload, 100);
}

TEST(AgentBaseline, NewDestinationsAreReportedOnceAfterLearning) {
    AgentBaseline baseline = newBaseline();
    const Date lastLearningSecond = watching.addingSeconds(-1);
    EXPECT_TRUE(baseline.observe("learned.example.com", 10, lastLearningSecond).empty());
    EXPECT_TRUE(baseline.isLearning(lastLearningSecond));
    // While learning there is no list at all, which differs from an empty list.
    EXPECT_EQ(baseline.knownDestinations(lastLearningSecond), std::nullopt);

    EXPECT_FALSE(baseline.isLearning(watching));
    // The host is reduced to its key before the look-up: lower case, no trailing dot, and only
    // example.org of the longer name. The cdn host below has the same key and therefore raises
    // nothing.
    EXPECT_EQ(baseline.observe("API.New.example.org.", 10, watching),
              std::vector{AgentSignal::newDestination("example.org")});
    EXPECT_TRUE(baseline.observe("cdn.example.org", 10, watching.addingSeconds(5)).empty());
    EXPECT_TRUE(baseline.observe("learned.example.com", 10, watching).empty());

    // Seen after learning and never approved: not known to the filter.
    EXPECT_EQ(baseline.knownDestinations(watching), std::vector<std::string>{"example.com"});
    const auto& entry = baseline.destinations.at("example.org");
    EXPECT_EQ(entry.firstSeen, watching);
    EXPECT_EQ(entry.lastSeen, watching.addingSeconds(5));
    EXPECT_EQ(entry.bytesOut, 20);
}

TEST(AgentBaseline, EmptyKeysAndNegativeBytesChangeNothing) {
    AgentBaseline baseline = newBaseline();
    const AgentBaseline before = baseline;
    // Nothing is left of these hosts once their dots are gone, so they have no key to store.
    for (const char* host : {"", "...", "."}) EXPECT_TRUE(baseline.observe(host, 100, at(1)).empty()) << host;
    baseline.approve("..", at(1));
    EXPECT_EQ(baseline, before);

    // Negative bytes count as 0, but the destination is still recorded. An IP address is its own
    // key and is not shortened like a host name.
    baseline.observe("10.0.0.1", -500, at(2));
    EXPECT_EQ(baseline.hourUpload, 0);
    EXPECT_EQ(baseline.destinations.at("10.0.0.1").bytesOut, 0);
}

TEST(AgentBaseline, SpikeAtTheThresholdOncePerHour) {
    struct Case {
        std::int64_t peak;
        std::int64_t quiet;  // the running total that raises nothing
        std::int64_t threshold;
    };
    // The threshold is four times the peak but at least 25,000,000: a peak of 1,000,000 would give
    // only 4,000,000 and is raised, while 10,000,000 gives 40,000,000.
    for (const auto& [peak, quiet, threshold] :
         {Case{0, 24'999'999, 25'000'000}, Case{1'000'000, 24'999'999, 25'000'000},
          Case{10'000'000, 39'999'999, 40'000'000}}) {
        AgentBaseline baseline = newBaseline();
        baseline.peakHourlyUpload = peak;
        EXPECT_EQ(baseline.spikeThreshold(), threshold);
        const Date first = watching.addingSeconds(hour);  // a fresh hour, after learning
        // Makes the destination known beforehand, so its new-destination signal does not mix with
        // the results below. With 0 bytes it leaves the peak as set.
        baseline.observe("api.anthropic.com", 0, watching);
        EXPECT_TRUE(baseline.observe("api.anthropic.com", quiet, first).empty()) << peak;
        // Adds the one missing byte, so reaching the threshold is enough. The signal carries the
        // hour's total and the peak it was measured against.
        EXPECT_EQ(baseline.observe("api.anthropic.com", threshold - quiet, first.addingSeconds(1)),
                  std::vector{AgentSignal::uploadSpike(threshold, peak)});
        EXPECT_TRUE(baseline.flaggedHour);
        // The hour is flagged by now, so even a far larger upload raises no second signal in it.
        EXPECT_TRUE(baseline.observe("api.anthropic.com", 999'999'999, first.addingSeconds(2)).empty());

        // The flagged hour's total never becomes the usual peak.
        baseline.observe("api.anthropic.com", 1, first.addingSeconds(hour));
        EXPECT_EQ(baseline.peakHourlyUpload, peak);
        EXPECT_FALSE(baseline.flaggedHour);
    }
}

TEST(AgentBaseline, LearningHoursRaiseNothingAndSetThePeak) {
    AgentBaseline baseline = newBaseline();
    EXPECT_TRUE(baseline.observe("example.com", 100'000'000, at(hour)).empty());
    // The 100,000,000 bytes become the peak only when this observation opens the next hour; four
    // times that is the new threshold.
    baseline.observe("example.com", 1, at(2 * hour));
    EXPECT_EQ(baseline.peakHourlyUpload, 100'000'000);
    EXPECT_EQ(baseline.spikeThreshold(), 400'000'000);
}

TEST(AgentBaseline, OneObservationCanRaiseBothSignalsInOrder) {
    AgentBaseline baseline = newBaseline();
    // The extra parentheses keep the comma between the two signals from splitting the macro's
    // argument.
    EXPECT_EQ(baseline.observe("exfil.example.net", 30'000'000, watching),
              (std::vector{AgentSignal::newDestination("example.net"), AgentSignal::uploadSpike(30'000'000, 0)}));
}

TEST(AgentBaseline, TrimmingKeepsTheMostRecentlySeenKeys) {
    AgentBaseline baseline = newBaseline();
    // Fills the baseline to its limit of 4000 keys during learning, one second apart, so host0 is
    // the least recently seen and host1 the next.
    for (int i = 0; i < 4000; ++i) baseline.observe("host" + std::to_string(i) + ".test", 1, at(10 + i));
    baseline.approve("host0.test", at(20'000));  // approval does not touch lastSeen
    baseline.observe("host1.test", 1, at(20'000));
    ASSERT_EQ(baseline.destinations.size(), 4000u);

    // The 4001st key forces one out. host1 was seen again at 20,000, so host0, last seen at 10,
    // has to go.
    baseline.observe("late.test", 1, watching);
    EXPECT_EQ(baseline.destinations.size(), 4000u);
    EXPECT_FALSE(baseline.destinations.contains("host0.test"));  // approved, but the least recent
    EXPECT_TRUE(baseline.destinations.contains("host1.test"));
    const auto known = baseline.knownDestinations(watching);
    ASSERT_TRUE(known);
    EXPECT_EQ(std::ranges::count(*known, "host0.test"), 0);
    EXPECT_EQ(known->size(), 3999u);  // every learning key but host0; not late.test
}

TEST(AgentBaseline, ApprovalAddsOrMarksAndMakesAKeyKnown) {
    AgentBaseline baseline = newBaseline();
    baseline.approve("Approved.Example.com", at(5));  // during learning
    // Approving an unseen host adds it under its shortened key, with both times set to the
    // approval and no bytes.
    EXPECT_EQ(baseline.destinations.at("example.com"), (AgentBaseline::Destination{at(5), at(5), 0, true}));

    baseline.observe("zeta.test", 7, at(6));
    baseline.observe("ünï.test", 7, at(6));
    baseline.observe("after.test", 7, watching);
    baseline.observe("alpha.test", 7, watching);
    baseline.approve("alpha.test", watching.addingSeconds(9));
    // For a key that exists, approval only sets the mark; lastSeen stays at `watching` and does
    // not move 9 seconds on.
    EXPECT_EQ(baseline.destinations.at("alpha.test"), (AgentBaseline::Destination{watching, watching, 7, true}));
    // after.test is missing because it was first seen after learning and not approved. The list is
    // sorted by bytes, which puts ü behind z.
    EXPECT_EQ(baseline.knownDestinations(watching),
              (std::vector<std::string>{"alpha.test", "example.com", "zeta.test", "ünï.test"}));
}

TEST(AgentBaseline, LearningProgressIsClamped) {
    const AgentBaseline baseline = newBaseline();
    EXPECT_EQ(baseline.learningProgress(at(-100)), 0);
    EXPECT_TRUE(baseline.isLearning(at(-100)));
    // One and a half days are half of the learning period, which is therefore three days.
    EXPECT_DOUBLE_EQ(baseline.learningProgress(at(1.5 * 24 * hour)), 0.5);
    EXPECT_EQ(baseline.learningProgress(watching), 1);
    EXPECT_EQ(baseline.learningProgress(watching.addingSeconds(9 * 24 * hour)), 1);
}

TEST(AgentBaseline, JSONFormRoundTripsAndEveryKeyIsRequired) {
    AgentBaseline baseline = newBaseline();
    baseline.observe("api.example.com", 1234, at(hour));
    baseline.approve("10.0.0.9", at(hour + 1));
    const std::string text = JSON::textOf(JSON::encode(baseline));
    EXPECT_EQ(JSON::decode<AgentBaseline>(JSON::bytesOf(text)), baseline);
    EXPECT_NE(text.find(R"("destinations":{"10.0.0.9":{"firstSeen":)"), std::string::npos) << text;

    // Renames the first occurrence of each key. "approved" sits inside a destination's entry, so
    // the nested keys are required too.
    for (const char* key : {"\"agentID\"", "\"flaggedHour\"", "\"approved\"", "\"hourUpload\""}) {
        std::string broken = text;
        broken.replace(broken.find(key), std::string_view(key).size(), "\"other\"");
        EXPECT_FALSE(JSON::decode<AgentBaseline>(JSON::bytesOf(broken))) << key;
    }
    std::string wrongType = text;
    // 13 is the length of "claude-code" with its two quotes, so the string as a whole gives way to
    // a number.
    wrongType.replace(wrongType.find("\"claude-code\""), 13, "7");
    EXPECT_FALSE(JSON::decode<AgentBaseline>(JSON::bytesOf(wrongType)));
}

TEST(AgentSignal, JSONFormHasExactlyOneCase) {
    EXPECT_EQ(JSON::textOf(JSON::encode(AgentSignal::newDestination("example.com"))),
              R"({"newDestination":{"_0":"example.com"}})");
    EXPECT_EQ(JSON::textOf(JSON::encode(AgentSignal::uploadSpike(30, 6))), R"({"uploadSpike":{"bytes":30,"usual":6}})");
    // An unknown key beside the case is ignored.
    EXPECT_EQ(JSON::decode<AgentSignal>(JSON::bytesOf(R"({"note":1,"uploadSpike":{"bytes":3,"usual":0}})")),
              AgentSignal::uploadSpike(3, 0));

    // Two cases at once and no case at all are refused with the same message, since just one known
    // key may be present.
    for (const char* text : {R"({"newDestination":{"_0":"a.com"},"uploadSpike":{"bytes":1,"usual":0}})", R"({})"}) {
        const auto decoded = JSON::decodeOrError<AgentSignal>(JSON::bytesOf(text));
        ASSERT_FALSE(decoded) << text;
        EXPECT_EQ(decoded.error().message, "Invalid number of keys found, expected one.");
    }
}

}  // namespace
}  // namespace tolva
