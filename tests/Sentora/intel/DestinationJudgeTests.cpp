/*
 * Pins the limits by which DestinationJudge turns a table of hosts and the threat data into
 * assessments, contexts, risk reports and findings. Tests fill the fixture through add(), which
 * raises the table's revision, and then ask through contextOf() or the judge itself, handing over
 * a new table() for each question. The judge works from the fixture's own inputs, so a test can
 * change them after the judge is built. Answers are memoised, which is why list() calls forget()
 * after replacing the data. Times are plain seconds given by the test, so nothing waits on a real
 * clock.
 */
#include <gtest/gtest.h>

#include "intel/DestinationJudge.h"

namespace sentora {
namespace {

// 22:13:20 UTC; the hour expected further down follows from it, so changing this value changes
// that result.
constexpr double start = 1'700'000'000;

// A judge over inputs and a host table of the test's own.
struct JudgeFixture {
    // Declared before `judge`, whose initialiser uses it: members are built in the order they are
    // declared.
    JudgeInputs inputs;
    DestinationJudge judge{inputs, *tolva::Calendar::inTimeZone("UTC")};
    std::vector<HostSummary> hosts;
    std::uint64_t revision = 1;
    std::optional<tolva::Date> clipboard;

    // The reference returned points into `hosts` and dangles once a later add() makes the vector
    // grow. Tests that add more rows or edit the host afterwards take a copy instead.
    HostSummary& add(const std::string& app, const std::string& name, double firstSeen = start,
                     std::optional<std::string> country = std::nullopt) {
        HostSummary host;
        host.key = {app, name};
        host.app = tolva::AppIdentity{.signingID = app, .path = "/usr/bin/" + app};
        host.host = name;
        host.ip = "203.0.113.1";
        host.port = 443;
        host.firstSeen = tolva::Date{firstSeen};
        host.lastSeen = tolva::Date{firstSeen};
        if (country) host.geo = tolva::GeoResult{.country = country};
        // Raising the counter first gives the newest row the same revision as the table: the first
        // host gets 2, and `revision` is 2 as well.
        host.revision = ++revision;
        hosts.push_back(std::move(host));
        return hosts.back();
    }
    DestinationJudge::Table table() const { return {hosts, revision, clipboard}; }
    tolva::ConnectionContext contextOf(const HostSummary& host) {
        (void)judge.riskReport(host, table());  // the statistics of the table
        // Statistics are rebuilt here from all rows, since context() takes the app's entry as a
        // pointer. An app that has no rows yields a null pointer, so a host may also be asked
        // about without being in the table.
        const auto stats = tolva::AppHostStats::build([&] {
            std::vector<tolva::AppHostStats::Row> rows;
            for (const auto& each : hosts) {
                rows.push_back({each.key.appKey, each.geo ? each.geo->country : std::nullopt, each.firstSeen});
            }
            return rows;
        }());
        const auto found = stats.find(host.key.appKey);
        return judge.context(host, judge.assess(host.name(), host.ip), found == stats.end() ? nullptr : &found->second,
                             clipboard);
    }
    void list(std::initializer_list<std::string> names, const std::string& feed = "urlhaus") {
        // Works on a copy, as the shared data is const, and then swaps in a new pointer.
        // `inputs.data` must not be null here. Without the forget() below, an address assessed
        // earlier could keep its old verdict.
        ThreatData data = *inputs.data;
        for (const auto& name : names) data.index.insertDomain(name, feed, tolva::ThreatCategory::malware);
        inputs.data = std::make_shared<const ThreatData>(std::move(data));
        judge.forget();
    }
};

TEST(DestinationJudge, AssessmentsAreRememberedUntilTheDataChangesAndTheMemoIsBounded) {
    JudgeFixture fixture;
    auto& judge = fixture.judge;
    EXPECT_EQ(judge.assess("evil.example", "203.0.113.1").verdict, tolva::ThreatAssessment::Verdict::clean);
    EXPECT_EQ(judge.assess("evil.example", "203.0.113.1").verdict, tolva::ThreatAssessment::Verdict::clean);
    EXPECT_EQ(judge.assessmentCount(), 1u);
    fixture.list({"evil.example"});
    EXPECT_EQ(judge.assessmentCount(), 0u);
    EXPECT_EQ(judge.assess("evil.example", "203.0.113.1").verdict, tolva::ThreatAssessment::Verdict::malicious);
    // Without a name the address alone is assessed, under its own key.
    (void)judge.assess(std::nullopt, "203.0.113.1");
    EXPECT_EQ(judge.assessmentCount(), 2u);

    judge.forget();
    // Past 255 these are no real addresses, but the memo needs just 20'000 different keys.
    for (int i = 0; i < 20'000; ++i) (void)judge.assess(std::nullopt, "198.51.100." + std::to_string(i));
    EXPECT_EQ(judge.assessmentCount(), 20'000u);
    (void)judge.assess("one.more.example", "203.0.113.1");
    // The limit is looked at before a new entry goes in. At 20'000 the memo still takes one more
    // and reaches 20'001; the next new key finds it over the limit, empties it and is stored
    // alone, leaving 1.
    EXPECT_EQ(judge.assessmentCount(), 20'001u);
    (void)judge.assess("and.another.example", "203.0.113.1");
    EXPECT_EQ(judge.assessmentCount(), 1u);
}

TEST(DestinationJudge, ADestinationIsNewForAnAppFiveMinutesAfterItsFirstOnceItHasFour) {
    struct Case {
        const char* name;
        int others;
        double after;
        bool isNew;
    };
    // The destination counts towards its own app's four: 3 others and itself make 4, while 2
    // others make 3. The wait must be longer than 300 s, so 301 passes and 300 does not. If the
    // wget row counted, it would bring the last case to four and make it new.
    for (const auto& c : {Case{"301 s, 4 destinations", 3, 301, true}, Case{"300 s", 3, 300, false},
                          Case{"3 destinations", 2, 301, false}}) {
        JudgeFixture fixture;
        for (int i = 0; i < c.others; ++i) fixture.add("curl", "old" + std::to_string(i) + ".example", start);
        const auto host = fixture.add("curl", "new.example", start + c.after);
        fixture.add("wget", "elsewhere.example", start - 10'000);  // another app's destinations do not count
        EXPECT_EQ(fixture.contextOf(host).newForApp, c.isNew) << c.name;
    }
}

TEST(DestinationJudge, ACountryIsUnusualUnderFivePercentOnceTenDestinationsHaveOne) {
    struct Case {
        int located;
        bool unusual;
    };
    // One host in "CN" stands against `located - 1` in "DE". With 20 its share is 1/20, exactly
    // 5%, which is not under the limit; with 21 it is 1/21, about 4.8%, and is unusual.
    for (const auto& c : {Case{9, false}, Case{20, false}, Case{21, true}}) {
        JudgeFixture fixture;
        for (int i = 0; i < c.located - 1; ++i) fixture.add("curl", "d" + std::to_string(i) + ".example", start, "DE");
        const auto host = fixture.add("curl", "rare.example", start, "CN");
        EXPECT_EQ(fixture.contextOf(host).unusualCountryForApp, c.unusual) << c.located;
    }
}

TEST(DestinationJudge, TheClipboardSignNeedsANewDestinationUpToThreeSecondsAfterTheChange) {
    struct Case {
        const char* name;
        double sinceChange;
        int earlier;  // destinations the app had before this one
        bool sign;
    };
    for (const auto& c :
         {Case{"3 s after", 3, 4, true}, Case{"at the change", 0, 4, true}, Case{"3.001 s after", 3.001, 4, false},
          Case{"3.5 s after", 3.5, 4, false}, Case{"1 s before", -1, 4, false}, Case{"not new", 3, 0, false},
          Case{"an app with three destinations in all", 1, 2, false}}) {
        JudgeFixture fixture;
        // The earlier destinations lie 1'000 s back, well past the five minutes, so whether this
        // one is new depends on `earlier` alone: 4 and itself are enough, 2 and itself are not.
        const double first = start + 1'000;
        for (int i = 0; i < c.earlier; ++i) fixture.add("curl", "old" + std::to_string(i) + ".example", start);
        // A negative `sinceChange` puts the clipboard change after the connection: -1 gives `first
        // + 1`, and a change that comes later gives no sign.
        fixture.clipboard = tolva::Date{first - c.sinceChange};
        const auto host = fixture.add("curl", "paste.example", first);
        EXPECT_EQ(fixture.contextOf(host).recentClipboardChange, c.sign) << c.name;
    }
}

TEST(DestinationJudge, ContextTakesTheNetworkTheAppAndItsKnownExploitedFlaws) {
    JudgeFixture fixture;
    ThreatData data;
    data.torExits = std::unordered_set<std::string>{"185.220.101.1"};
    data.openProxies = tolva::IPv4Set::parse("203.0.113.0/24\n");
    // No forget() is needed, because nothing has been assessed yet when the data is replaced.
    fixture.inputs.data = std::make_shared<const ThreatData>(std::move(data));
    fixture.inputs.vulnerabilities["curl"] = {.appKey = "curl", .cves = {{.id = "CVE-1", .knownExploited = true}}};
    // A copy, so the edits below change the host asked about and leave the row in the table as it
    // was added.
    auto host = fixture.add("curl", "x.example");
    host.ip = "185.220.101.1";
    host.resolvedHost.reset();
    auto context = fixture.contextOf(host);
    EXPECT_EQ(context.network, tolva::NetworkKind::tor);
    EXPECT_FALSE(context.openProxy);
    EXPECT_TRUE(context.appHasKnownExploitedCVE);
    EXPECT_TRUE(context.appSigned);
    EXPECT_EQ(context.hour, 22);  // 22:13 UTC
    host.ip = "203.0.113.77";
    host.host.reset();
    context = fixture.contextOf(host);
    EXPECT_TRUE(context.openProxy);
    // Both `resolvedHost` and `host` are empty by now; the name left in the host's key does not
    // count as a DNS name.
    EXPECT_FALSE(context.hasDNSName);
    EXPECT_EQ(context.network, tolva::NetworkKind::unknown);
}

// The riskiest first, never a low one, at most 200 kept; a list is reused for 3 s while the table
// keeps its size, and made again once a destination comes.
TEST(DestinationJudge, FindingsAreTheRiskiestFlaggedDestinationsAndAreReusedBriefly) {
    JudgeFixture fixture;
    std::vector<std::string> once, twice;
    for (int i = 0; i < 150; ++i) once.push_back("once" + std::to_string(i) + ".example");
    for (int i = 0; i < 100; ++i) twice.push_back("twice" + std::to_string(i) + ".example");
    for (const auto& name : once) fixture.add("curl", name);
    for (const auto& name : twice) fixture.add("curl", name);
    for (int i = 0; i < 30; ++i) fixture.add("curl", "clean" + std::to_string(i) + ".example");
    {
        ThreatData data;
        for (const auto& name : once) data.index.insertDomain(name, "urlhaus", tolva::ThreatCategory::malware);
        // Being listed by two feeds must score higher than being listed by one; the order checked
        // below rests on that.
        for (const auto& name : twice) {
            data.index.insertDomain(name, "urlhaus", tolva::ThreatCategory::malware);
            data.index.insertDomain(name, "threatfox", tolva::ThreatCategory::malware);
        }
        fixture.inputs.data = std::make_shared<const ThreatData>(std::move(data));
        fixture.judge.forget();
    }
    auto& judge = fixture.judge;
    const auto all = judge.findings(500, fixture.table(), 0);
    // 250 destinations are flagged and 500 are asked for, yet 200 come back: all 100 of the
    // twice-listed and 100 of the 150 listed once. That puts the border between the groups at
    // indexes 99 and 100.
    ASSERT_EQ(all.size(), 200u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_NE(all[i].report.level, tolva::RiskReport::Level::low);
        if (i > 0) {
            EXPECT_LE(all[i].report.score, all[i - 1].report.score);
        }
    }
    EXPECT_TRUE(all[99].host.key.remote.starts_with("twice"));
    EXPECT_TRUE(all[100].host.key.remote.starts_with("once"));
    const auto first = judge.findings(50, fixture.table(), 1);
    // A smaller request is the front part of the same ranking, so hosts with equal scores must
    // keep their order from one call to the next.
    EXPECT_EQ(first, std::vector<Finding>(all.begin(), all.begin() + 50));

    // Two seconds later, with the same number of destinations, the list is the stored one.
    fixture.hosts[0].bytesOut = 99;
    fixture.hosts[0].revision = ++fixture.revision;
    // The first row and the revision have both changed, but the list made at 0 is 2 s old and the
    // table has the same size, so the stored copy without the new byte count comes back.
    EXPECT_EQ(judge.findings(200, fixture.table(), 2), all);
    fixture.add("curl", "another.example");
    // At 2.5 s the list is still young enough to reuse, so it is the added row that forces a new
    // one. That row is on no feed; it matters just by changing the table's size.
    const auto again = judge.findings(200, fixture.table(), 2.5);
    EXPECT_TRUE(std::ranges::any_of(again, [](const Finding& f) { return f.host.bytesOut == 99; }));
}

TEST(DestinationJudge, AReportIsKeptUntilItsSummaryItsAppOrTheInputsChange) {
    JudgeFixture fixture;
    auto& host = fixture.add("curl", "evil.example");
    const auto before = fixture.judge.riskReport(host, fixture.table());
    EXPECT_EQ(before.level, tolva::RiskReport::Level::low);
    fixture.list({"evil.example"});
    // The same row with the same revision, so the report can differ only because the inputs did.
    // If the old one were still kept, the level would stay low.
    const auto listed = fixture.judge.riskReport(fixture.hosts.back(), fixture.table());
    EXPECT_NE(listed.level, tolva::RiskReport::Level::low);
    EXPECT_TRUE(std::ranges::any_of(listed.factors, [](const auto& factor) { return factor.id == "feed"; }));
}

}  // namespace
}  // namespace sentora
