/*
 * Exercises both halves of history search: parsing, which turns a question in one of several
 * languages into a HistoryQuery, and answering, which applies a query to traffic samples and ranks
 * the apps. The word lists that parsing draws on are checked first. Parsing runs against a fixed
 * instant and a UTC calendar, so expected ranges are plain arithmetic; the clock-change test
 * instead takes its expected instants from Python. The answering tests build their queries by
 * hand, so a parser change cannot disturb them.
 */
#include "history/HistorySearch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>

#include "foundation/Calendar.h"
#include "foundation/Unicode.h"
#include "history/HistoryVocabulary.h"

namespace tolva {
namespace {

using Metric = HistoryQuery::Metric;

// Wednesday 2026-12-16 10:30 UTC.
constexpr Date now{1'797'417'000};
constexpr double hour = 3'600;
constexpr double day = 86'400;

// Weekday 2 is Monday here: from the Wednesday in now, the expected start of "this week" lies two
// days back.
Calendar utcMondayWeeks() { return Calendar::inTimeZone("UTC")->withFirstWeekday(2); }

HistoryQuery parsed(std::string_view question, const std::vector<HistorySearch::KnownApp>& apps = {}) {
    return HistorySearch::parse(question, now, utcMondayWeeks(), apps);
}

TEST(HistoryVocabulary, PreparedLists) {
    const HistoryVocabulary& words = HistoryVocabulary::shared();
    EXPECT_NE(std::ranges::find(words.today, "aujourd hui"), words.today.end());
    EXPECT_NE(std::ranges::find(words.today, "i dag"), words.today.end());
    EXPECT_NE(std::ranges::find(words.today, "idag"), words.today.end());
    // Preparing folds case and accents, so "Qué" and "que" become one entry, and drops texts with
    // no letters, such as "" and "!!". The result is longest first, and equal lengths keep their
    // input order: "que" stays ahead of "abc", which sorting by text would reverse.
    EXPECT_EQ(HistoryVocabulary::prepare({"a", "Qué", "que", "", "!!", "abc"}),
              (std::vector<std::string>{"que", "abc", "a"}));
    EXPECT_TRUE(words.stopWords.contains("donnees"));
    EXPECT_TRUE(words.stopWords.contains("que"));
    EXPECT_FALSE(words.stopWords.contains("données"));
}

// Names from several languages must lead to one country code. The bare word "us" must give none,
// since it is also an ordinary English pronoun.
TEST(HistoryVocabulary, CountryNamesFromTheLocaleDataLongestFirst) {
    const auto& names = HistoryVocabulary::shared().countryNames;
    const auto codeOf = [&](std::string_view name) -> std::string {
        const auto found = std::ranges::find(names, name, &HistoryVocabulary::CountryName::name);
        return found == names.end() ? "" : found->code;
    };
    for (const char* name : {"usa", "america", "united states", "etats unis"}) EXPECT_EQ(codeOf(name), "US") << name;
    for (const char* name : {"germany", "allemagne", "deutschland", "alemania", "германия", "德国"}) {
        EXPECT_EQ(codeOf(name), "DE") << name;
    }
    EXPECT_EQ(codeOf("中国"), "CN");
    EXPECT_EQ(codeOf("us"), "");
    // Length is counted in characters, not bytes: "中国" counts as 2 although it takes 6 bytes in
    // UTF-8. Checking each neighbouring pair is enough to prove the whole list is in descending
    // order.
    for (std::size_t i = 1; i < names.size(); ++i) {
        ASSERT_GE(unicode::characterCount(names[i - 1].name), unicode::characterCount(names[i].name)) << names[i].name;
    }
}

TEST(HistorySearch, ParsesQuestions) {
    struct Case {
        const char* question;
        HistoryQuery expected;
    };
    // The fixed instant is 10:30, so going back 10.5 hours gives midnight on Wednesday the 16th,
    // and two more days give Monday the 14th. Fixed day lengths are sound here because UTC has no
    // clock changes.
    const Date today{now.secondsSince1970 - 10.5 * hour};
    const Date week{today.secondsSince1970 - 2 * day};
    const Date lastWeekAgo = now.addingSeconds(-7 * day);
    // A question without a period covers the seven days up to now, to the second. Finished periods
    // end at a midnight, while current ones end at now: "last week" runs from Monday the 7th to
    // Monday the 14th. When two words compete for one field, the loser is left as the topic, as
    // "today" is after "yesterday" and "downloaded" after "uploaded". Words such as "which",
    // "apps" and "servers" are discarded, so that only "weather" remains as a topic.
    const Case cases[] = {
        {"", {.from = lastWeekAgo, .to = now}},
        {"what did apps send yesterday", {.from = today.addingSeconds(-day), .to = today, .metric = Metric::sent}},
        {"last week", {.from = week.addingSeconds(-7 * day), .to = week}},
        {"this week", {.from = week, .to = now}},
        {"in the last hour", {.from = now.addingSeconds(-hour), .to = now}},
        {"yesterday and today", {.from = today.addingSeconds(-day), .to = today, .about = "today"}},
        {"telemetry sent to china this week",
         {.from = week, .to = now, .countries = {"CN"}, .concepts = {HostConcept::telemetry}, .metric = Metric::sent}},
        {"blocked trackers and ads",
         {.from = lastWeekAgo, .to = now, .concepts = {HostConcept::tracking, HostConcept::ads}, .blockedOnly = true}},
        {"which apps uploaded and downloaded",
         {.from = lastWeekAgo, .to = now, .metric = Metric::sent, .about = "downloaded"}},
        {"昨天发送到中国的数据",
         {.from = today.addingSeconds(-day), .to = today, .countries = {"CN"}, .metric = Metric::sent}},
        {"données envoyées vers l'Allemagne",
         {.from = lastWeekAgo, .to = now, .countries = {"DE"}, .metric = Metric::sent}},
        {"which apps talked to weather servers", {.from = lastWeekAgo, .to = now, .about = "weather"}},
        {"which apps sent a lot of data to China yesterday?",
         {.from = today.addingSeconds(-day), .to = today, .countries = {"CN"}, .metric = Metric::sent}},
        {"papua new guinea", {.from = lastWeekAgo, .to = now, .countries = {"PG"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parsed(c.question), c.expected) << c.question;

    // Only the presence of an hour range is checked, not its bounds. The empty topic shows that
    // "blocked" and "night" were used up by their filters and not left over as search words.
    const HistoryQuery night = parsed("what was blocked at night");
    EXPECT_TRUE(night.hours);
    EXPECT_TRUE(night.blockedOnly);
    EXPECT_FALSE(night.about);
}

// "Chrome" is listed first and also occurs inside "google chrome", yet the longer name must claim
// those words alone, giving K1 and not both keys. A name made of an emoji and punctuation has no
// words to match, so K3 is not found even when typed exactly.
TEST(HistorySearch, RecognisesKnownAppsLongestNameFirst) {
    const std::vector<HistorySearch::KnownApp> apps{{"K2", "Chrome"}, {"K1", "Google Chrome"}, {"K3", "🙂!"}};
    EXPECT_EQ(parsed("what did google chrome send", apps).apps, std::vector<std::string>{"K1"});
    EXPECT_EQ(parsed("what did chrome send", apps).apps, std::vector<std::string>{"K2"});
    EXPECT_TRUE(parsed("🙂! send", apps).apps.empty());
}

// The instants Python's zoneinfo gives for wall-clock times in a zone, in one run of Python;
// empty when it cannot.
std::vector<double> zoneinfoInstants(const std::string& zone, const std::vector<std::string>& wallClocks) {
    std::string times;
    for (const std::string& wall : wallClocks) times += "'" + wall + "',";
    // The newline after the import is needed because Python does not accept a for statement after
    // other code on the same line. Error output is discarded, so a missing interpreter or zone
    // shows up merely as too few lines.
    const std::string command = "python3 -c \"import datetime, zoneinfo\nfor w in [" + times +
                                "]: print(datetime.datetime.fromisoformat(w).replace(tzinfo=zoneinfo.ZoneInfo('" +
                                zone + "')).timestamp())\" 2>/dev/null";
    // The deleter closes the pipe on every way out. If popen fails the pointer is null, the loop
    // below is not entered, and unique_ptr does not call pclose.
    std::unique_ptr<FILE, decltype(&pclose)> output(popen(command.c_str(), "r"), &pclose);
    std::vector<double> instants;
    char line[64] = {};
    while (output && fgets(line, sizeof line, output.get())) instants.push_back(std::stod(line));
    // A partial result would shift the later instants onto the wrong cases, so a count that does
    // not match is treated as no answer.
    return instants.size() == wallClocks.size() ? instants : std::vector<double>{};
}

TEST(HistorySearch, DaysAndWeeksAcrossClockChangesAgreeWithZoneinfo) {
    struct Case {
        const char* question;
        const char* now;
        const char* from;
        const char* to;
    };
    // Berlin moves its clocks on 2024-03-31 and 2024-10-27, so periods must follow calendar days
    // and not multiples of 86,400 seconds. "Last week" seen from Tuesday 2 April spans 167 hours,
    // and "today" at noon on 27 October already spans 13.
    const Case cases[] = {
        {"yesterday", "2024-04-01 10:00", "2024-03-31 00:00", "2024-04-01 00:00"},  // 23-hour day
        {"yesterday", "2024-10-28 10:00", "2024-10-27 00:00", "2024-10-28 00:00"},  // 25-hour day
        {"last week", "2024-04-02 10:00", "2024-03-25 00:00", "2024-04-01 00:00"},
        {"this week", "2024-03-31 12:00", "2024-03-25 00:00", "2024-03-31 12:00"},
        {"today", "2024-10-27 12:00", "2024-10-27 00:00", "2024-10-27 12:00"},
    };
    std::vector<std::string> walls;
    // Flattens each case into three consecutive entries in the order now, from, to. The loop below
    // relies on that layout: case 1 reads instants 3, 4 and 5.
    for (const Case& c : cases) walls.insert(walls.end(), {c.now, c.from, c.to});
    const std::vector<double> instants = zoneinfoInstants("Europe/Berlin", walls);
    if (instants.empty()) GTEST_SKIP() << "Python's zoneinfo is not available";
    const Calendar berlin = Calendar::inTimeZone("Europe/Berlin")->withFirstWeekday(2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const HistoryQuery query = HistorySearch::parse(c.question, Date{instants[3 * i]}, berlin, {});
        EXPECT_EQ(query.from, Date{instants[3 * i + 1]}) << c.question << " at " << c.now;
        EXPECT_EQ(query.to, Date{instants[3 * i + 2]}) << c.question << " at " << c.now;
    }
}

// Takes sent bytes before received ones, while the sample itself stores received first, so the two
// are swapped on the way in. sample("A", "h", 50, 0) therefore means 50 bytes sent.
HostTrafficSample sample(std::string app, std::string host, std::int64_t out, std::int64_t in, double at = 100,
                         std::optional<std::string> country = std::nullopt, std::int64_t blocked = 0) {
    return {Date{at}, std::move(app), std::move(host), std::move(country), std::nullopt, in, out, 1, blocked};
}

// Leaving aboutHosts out means that no similarity search was made, which is a different case from
// passing an empty set, where the search ran and found nothing.
HistoryAnswer answered(const HistoryQuery& query, const std::vector<HostTrafficSample>& samples,
                       const std::optional<std::unordered_set<std::string>>& aboutHosts = std::nullopt) {
    return HistorySearch::answer(query, samples, utcMondayWeeks(), aboutHosts);
}

// Keeps the answer's order, so comparing the result checks the ranking as well as the selection.
std::vector<std::string> keys(const HistoryAnswer& answer) {
    std::vector<std::string> result;
    for (const auto& row : answer.apps) result.push_back(row.appKey);
    return result;
}

TEST(HistorySearch, AnswersSelectRankAndTotal) {
    // The range includes its start and excludes its end: samples at 100 count, while those at 99.9
    // and 200 do not. A:x and B:y both sent 50 bytes, so the app key breaks the tie even though
    // B:y comes first in the input.
    const HistoryQuery sent{.from = Date{100}, .to = Date{200}, .metric = Metric::sent};
    const std::vector<HostTrafficSample> samples{
        sample("B:y", "b.test", 50, 0),       sample("A:x", "a.test", 50, 0),
        sample("C:z", "c.test", 0, 500),      sample("A:x", "late.test", 9, 9, 200),
        sample("D:w", "d.test", 10, 0, 99.9), sample("A:x", "a2.test", 0, 7, 150),
    };
    const HistoryAnswer answer = answered(sent, samples);
    EXPECT_EQ(keys(answer), (std::vector<std::string>{"A:x", "B:y"}));
    EXPECT_EQ(answer.totalSent, 100);
    EXPECT_EQ(answer.totalReceived, 7);  // C:z only received, so its bytes are not counted
    EXPECT_EQ(answer.apps[0].lastSeen, Date{150});
    EXPECT_EQ(answer.apps[0].hosts, (std::vector<std::string>{"a.test", "a2.test"}));

    // Counting both directions brings C:z in at the top: 500 bytes against 57 for A:x (50 sent and
    // 7 received) and 50 for B:y.
    HistoryQuery total = sent;
    total.metric = Metric::total;
    EXPECT_EQ(keys(answered(total, samples)), (std::vector<std::string>{"C:z", "A:x", "B:y"}));
}

TEST(HistorySearch, BusiestHostsByWeightThenName) {
    const HistoryQuery query{.from = Date{0}, .to = Date{1000}};
    // Both "nine" hosts weigh 9 bytes, as 4 + 5 and 9 + 0, so the name decides between them. An
    // app lists at most three hosts, which leaves out "one", the lightest.
    const HistoryAnswer answer = answered(query, {sample("A", "five", 5, 0), sample("A", "nine-b", 4, 5),
                                                  sample("A", "one", 1, 0), sample("A", "nine-a", 9, 0)});
    EXPECT_EQ(answer.apps[0].hosts, (std::vector<std::string>{"nine-a", "nine-b", "five"}));
}

TEST(HistorySearch, FiltersOnCountryBlockedAndConcepts) {
    const std::vector<HostTrafficSample> samples{
        sample("A", "x.test", 5, 5, 100, "DE"), sample("B", "y.test", 5, 5, 100), sample("C", "ads.example.com", 5, 5),
        sample("D", "stats.doubleclick.net", 5, 5), sample("E", "blocked.test", 0, 0, 100, std::nullopt, 3)};
    // A sample without a country does not pass a country filter, so B drops out although its
    // traffic equals A's.
    EXPECT_EQ(keys(answered({.from = Date{0}, .to = Date{1000}, .countries = {"DE"}}, samples)),
              std::vector<std::string>{"A"});
    EXPECT_EQ(keys(answered({.from = Date{0}, .to = Date{1000}, .concepts = {HostConcept::ads}}, samples)),
              (std::vector<std::string>{"C", "D"}));
    // A blocked connection may carry no bytes at all. E must still be listed under the sent
    // metric, which otherwise leaves out apps that sent nothing.
    const HistoryAnswer blocked =
        answered({.from = Date{0}, .to = Date{1000}, .blockedOnly = true, .metric = Metric::sent}, samples);
    EXPECT_EQ(keys(blocked), std::vector<std::string>{"E"});
    EXPECT_EQ(blocked.apps[0].blocked, 3);
}

// The memory's similarity search rarely names any host for a topic with the word-hashing
// embedder; "no apps" would then be a wrong answer.
TEST(HistorySearch, TopicFallsBackToHostWordsAndElseIsUnrecognised) {
    const HistoryQuery weather{.from = Date{0}, .to = Date{1000}, .about = "weather"};
    const std::vector<HostTrafficSample> samples{sample("W", "api.weather.example", 5, 5),
                                                 sample("X", "cdn.example", 9, 9)};
    // Three states of the host set are told apart. Without a set the topic does not narrow the
    // answer, so X with 18 bytes leads W with 10. A set that names hosts decides alone, which
    // drops W despite "weather" in its host name. An empty set falls back to the words of the host
    // names and finds W.
    EXPECT_EQ(keys(answered(weather, samples, std::nullopt)), (std::vector<std::string>{"X", "W"}));
    EXPECT_EQ(keys(answered(weather, samples, std::unordered_set<std::string>{"cdn.example"})),
              std::vector<std::string>{"X"});
    EXPECT_EQ(keys(answered(weather, samples, std::unordered_set<std::string>{})), std::vector<std::string>{"W"});

    HistoryQuery unknown = weather;
    unknown.about = "backups";
    // No host was found by similarity and none contains "backups", so the answer is flagged and
    // does not merely look like a period without traffic.
    const HistoryAnswer answer = answered(unknown, samples, std::unordered_set<std::string>{});
    EXPECT_TRUE(answer.topicUnrecognised);
    EXPECT_TRUE(answer.apps.empty());
    EXPECT_FALSE(answered(weather, samples, std::unordered_set<std::string>{}).topicUnrecognised);
}

// Adding to the largest 64-bit value would be signed overflow, which is undefined in C++. Sums
// must stay at the maximum instead, both within an app (max + max sent, max + 1 received) and in
// the totals across apps.
TEST(HistorySearch, SumsSaturate) {
    const auto max = std::numeric_limits<std::int64_t>::max();
    const HistoryAnswer answer =
        answered({.from = Date{0}, .to = Date{1000}},
                 {sample("A", "a", max, max), sample("A", "a", max, 1), sample("B", "b", max, 0)});
    EXPECT_EQ(answer.apps[0].sent, max);
    EXPECT_EQ(answer.apps[0].received, max);
    EXPECT_EQ(answer.totalSent, max);
    EXPECT_EQ(answer.totalReceived, max);
}

}  // namespace
}  // namespace tolva
