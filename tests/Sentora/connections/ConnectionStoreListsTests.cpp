#include <gtest/gtest.h>

#include <QSignalSpy>

#include "connections/StoreFixture.h"
#include "rules/BuiltInRuleIDs.h"
#include "traffic/CaptureExport.h"

namespace sentora {
namespace {

using Kind = tolva::FlowEvent::Kind;

HostSummary summary(std::string app, std::string remote, std::uint64_t in = 0, std::uint64_t out = 0) {
    HostSummary row;
    row.key = {"system:" + app, std::move(remote)};
    row.app.edit().signingID = app;
    row.app.edit().path = "/usr/bin/" + app;
    row.bytesIn = in;
    row.bytesOut = out;
    return row;
}

std::vector<std::string> remotes(const ConnectionStore::Rows& rows) {
    std::vector<std::string> names;
    for (const auto* row : rows) names.push_back(row->key.remote);
    return names;
}

TEST(ConnectionStoreLists, AnEmptyTableHasNoListsAndZeroTotals) {
    StoreFixture fixture;
    const auto& store = fixture.store;
    EXPECT_TRUE(store.apps().empty());
    EXPECT_TRUE(store.suggestions().empty());
    EXPECT_TRUE(store.filteredHosts().empty());
    EXPECT_TRUE(store.countryHosts().empty());
    EXPECT_EQ(store.totals(), HostLists::HostTotals{});
    EXPECT_FALSE(store.captureExport("This computer", std::nullopt, 0, 0));
    EXPECT_TRUE(HostLists::bytesByCategory({}).empty());
}

TEST(ConnectionStoreLists, AppsAreBusiestFirstThenByNameFromZToA) {
    const std::vector<HostSummary> hosts = {summary("arc", "a.example", 1000), summary("zoom", "z.example", 1000),
                                            summary("mail", "m1.example", 10, 1), summary("mail", "m2.example", 20, 1),
                                            summary("mail", "m3.example", 30, 1)};
    const auto apps = HostLists::apps(hosts);
    ASSERT_EQ(apps.size(), 3u);
    EXPECT_EQ(apps[0].key, "system:zoom");
    EXPECT_EQ(apps[1].key, "system:arc");
    EXPECT_EQ(apps[2], (HostLists::AppSummary{"system:mail", hosts[2].app, 63, 3}));
    // Thousands of apps are summed at every change of the table: each takes its rows' copies.
    EXPECT_TRUE(apps[2].key.sharesWith(hosts[2].key.appKey));
    EXPECT_TRUE(apps[2].app.sharesWith(hosts[2].app));
    auto busier = hosts;
    busier[0].bytesIn = 1001;
    EXPECT_EQ(HostLists::apps(busier)[0].key, "system:arc");
}

TEST(ConnectionStoreLists, TotalsCountDecisionsTrackersUnsignedAppsAndThreats) {
    const auto withVerdict = [](HostSummary row, std::optional<tolva::Action> verdict) {
        row.verdict = verdict;
        return row;
    };
    struct Case {
        const char* name;
        std::vector<HostSummary> hosts;
        HostLists::HostTotals totals;
    };
    auto tracker = withVerdict(summary("app", "t.example"), tolva::Action::deny);
    tracker.category = tolva::Category::telemetry;
    auto busyTracker = tracker;
    busyTracker.blockedCount = 7;
    auto seenTracker = withVerdict(tracker, std::nullopt);
    auto system = withVerdict(summary("daemon", "s.example"), tolva::Action::allow);
    system.app.edit().isPlatformBinary = true;
    auto ruled = withVerdict(summary("app", "r.example"), tolva::Action::allow);
    ruled.lastRuleID = tolva::UUID::random();
    auto unsignedAllowed = withVerdict(summary("tool", "u1.example"), tolva::Action::allow);
    unsignedAllowed.app.edit().signingID = std::nullopt;
    auto unsignedAgain = unsignedAllowed;
    unsignedAgain.key.remote = "u2.example";
    auto invalidDenied = withVerdict(summary("broken", "b.example"), tolva::Action::deny);
    invalidDenied.app.edit().signatureInvalid = true;
    auto threat = summary("app", "bad.example");
    threat.lastRuleID = tolva::BuiltInRuleIDs::threat;
    const Case cases[] = {
        {"trackerWithoutBlocks", {tracker}, {1, 0, 1, 1, 1, 0, 0}},
        {"trackerWithBlocks", {busyTracker}, {1, 0, 1, 1, 7, 0, 0}},
        {"trackerUndecided", {seenTracker}, {0, 0, 1, 0, 0, 0, 0}},
        {"systemCodeIsCovered", {system}, {1, 1, 0, 0, 0, 0, 0}},
        {"aRuleCovers", {ruled}, {1, 1, 0, 0, 0, 0, 0}},
        {"oneUnsignedAppTwice", {unsignedAllowed, unsignedAgain}, {2, 0, 0, 0, 0, 1, 0}},
        {"unsignedButDenied", {invalidDenied}, {1, 0, 0, 0, 0, 0, 0}},
        {"threatWithoutVerdict", {threat}, {0, 0, 0, 0, 0, 0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(HostLists::totals(c.hosts), c.totals) << c.name;
}

TEST(ConnectionStoreLists, CachedListsFollowEveryChangeOfTheTable) {
    StoreFixture fixture({{"203.0.113.1", tolva::GeoResult{.country = "DE"}}});
    auto& store = fixture.store;
    fixture.ingest({{.host = "one.example", .verdict = tolva::Action::allow}});
    EXPECT_EQ(store.apps().size(), 1u);
    EXPECT_EQ(store.totals().decided, 1);
    EXPECT_EQ(store.suggestions().size(), 1u);
    const auto* cached = &store.apps();
    EXPECT_EQ(&store.apps(), cached);

    fixture.ingest({{.app = "wget", .host = "two.example", .verdict = tolva::Action::allow, .at = 1'700'000'001.0}});
    EXPECT_EQ(store.apps().size(), 2u);
    EXPECT_EQ(store.totals().decided, 2);
    ASSERT_EQ(store.suggestions().size(), 2u);
    EXPECT_EQ(store.suggestions()[0]->key.remote, "two.example");

    store.clearStress();
    fixture.ingest({{.team = "STRESS", .host = "load.example", .verdict = tolva::Action::allow}});
    EXPECT_EQ(store.apps().size(), 3u);
    store.clearStress();
    EXPECT_EQ(store.apps().size(), 2u);
    store.resetCounters();
    EXPECT_TRUE(store.apps().empty());
    EXPECT_EQ(store.totals().decided, 0);
    EXPECT_TRUE(store.suggestions().empty());
}

TEST(ConnectionStoreLists, SuggestionsAreTheUnruledDestinationsNewestFirst) {
    std::vector<HostSummary> hosts = {summary("a", "old.example"), summary("a", "ruled.example"),
                                      summary("a", "new.example")};
    hosts[0].unmatched = true;
    hosts[0].lastSeen = tolva::Date{10};
    hosts[2].unmatched = true;
    hosts[2].lastSeen = tolva::Date{20};
    EXPECT_EQ(remotes(HostLists::suggestions(hosts)), (std::vector<std::string>{"new.example", "old.example"}));
}

TEST(ConnectionStoreLists, TheTableFollowsTheSelectedAppHiddenCategoriesAndCountry) {
    std::vector<HostSummary> hosts = {summary("curl", "fr.example", 100), summary("curl", "de.example", 300),
                                      summary("curl", "nowhere.example", 200), summary("wget", "w.example", 50),
                                      summary("curl", "nocountry.example", 10)};
    hosts[0].geo = tolva::GeoResult{.country = "FR"};
    hosts[1].geo = tolva::GeoResult{.country = "DE"};
    hosts[1].category = tolva::Category::telemetry;
    hosts[4].geo = tolva::GeoResult{};
    const std::set<tolva::Category> none;
    const std::set<tolva::Category> telemetry = {tolva::Category::telemetry};
    const std::string curl = "system:curl";

    const auto all = HostLists::filtered(hosts, std::nullopt, none);
    EXPECT_EQ(remotes(all), (std::vector<std::string>{"de.example", "nowhere.example", "fr.example", "w.example",
                                                      "nocountry.example"}));
    EXPECT_EQ(remotes(HostLists::filtered(hosts, std::nullopt, telemetry)),
              (std::vector<std::string>{"nowhere.example", "fr.example", "w.example", "nocountry.example"}));
    const auto curls = HostLists::filtered(hosts, curl, telemetry);
    EXPECT_EQ(remotes(curls), (std::vector<std::string>{"nowhere.example", "fr.example", "nocountry.example"}));
    EXPECT_EQ(HostLists::inCountry(curls, std::nullopt), curls);
    EXPECT_EQ(remotes(HostLists::inCountry(curls, "FR")), (std::vector<std::string>{"fr.example"}));
    EXPECT_EQ(remotes(HostLists::inCountry(all, "DE")), (std::vector<std::string>{"de.example"}));
    EXPECT_EQ(
        HostLists::bytesByCategory(all),
        (std::map<tolva::Category, std::uint64_t>{{tolva::Category::telemetry, 300}, {tolva::Category::unknown, 360}}));
}

// Each input of the filtered lists reaches the views that show them.
TEST(ConnectionStoreLists, EveryInputOfTheFilteredListsTellsItsViews) {
    StoreFixture fixture;
    auto& store = fixture.store;
    QSignalSpy filtered(&store, &ConnectionStore::filteredHostsChanged);
    QSignalSpy country(&store, &ConnectionStore::countryHostsChanged);
    const std::vector<std::pair<const char*, std::function<void()>>> inputs = {
        {"hosts", [&] { fixture.ingest({{}}); }},
        {"app", [&] { store.setSelectedApp("system:curl"); }},
        {"categories", [&] { store.setHiddenCategories({tolva::Category::auth}); }},
    };
    for (const auto& [name, change] : inputs) {
        const auto before = std::pair(filtered.count(), country.count());
        change();
        EXPECT_EQ(filtered.count(), before.first + 1) << name;
        EXPECT_EQ(country.count(), before.second + 1) << name;
    }
    store.setSelectedCountry("SE");
    EXPECT_EQ(filtered.count(), 3);
    EXPECT_EQ(country.count(), 4);
    store.setSelectedCountry("SE");  // unchanged: silent
    EXPECT_EQ(country.count(), 4);
}

TEST(ConnectionStoreLists, ClearingSyntheticLoadKeepsTheRealEventsInOrder) {
    StoreFixture fixture;
    auto& store = fixture.store;
    std::vector<tolva::FlowEvent> batch;
    for (int i = 0; i < 10'000 + 3; ++i) {
        const bool synthetic = i % 1000 == 500;
        batch.push_back(flowEvent(
            {.team = synthetic ? std::optional<std::string>("STRESS") : std::nullopt, .at = 1'700'000'000.0 + i}));
    }
    store.ingest(batch);
    EXPECT_EQ(store.count(), 2);
    store.clearStress();
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(store.recent().start(), 0u);
    ASSERT_EQ(store.recent().size(), 9'990u);
    EXPECT_EQ(store.totalEvents(), 10'003 - 10);
    const auto events = store.recentEvents();
    EXPECT_TRUE(std::ranges::is_sorted(events, {}, [](const auto& event) { return event.timestamp; }));
    EXPECT_EQ(events.back().id, batch.back().id);
}

TEST(ConnectionStoreLists, ACaptureExportTakesTheBusiestAppWithoutOne) {
    StoreFixture fixture;
    const auto flow = tolva::UUID::random();
    fixture.ingest({{.app = "wget", .host = "quiet.example"},
                    {.flow = flow, .host = "busy.example"},
                    {.kind = Kind::closed, .flow = flow, .host = "busy.example", .in = 900}});
    const auto busiest = fixture.store.captureExport("This computer", std::nullopt, 1, 2);
    ASSERT_TRUE(busiest);
    EXPECT_EQ(busiest->origin.label, "This computer");
    ASSERT_EQ(busiest->connections.size(), 1u);
    EXPECT_EQ(busiest->connections[0].host, "busy.example");
    const auto chosen = fixture.store.captureExport("This computer", "system:wget", 1, 2);
    ASSERT_EQ(chosen->connections.size(), 1u);
    EXPECT_EQ(chosen->connections[0].host, "quiet.example");
}

}  // namespace
}  // namespace sentora
