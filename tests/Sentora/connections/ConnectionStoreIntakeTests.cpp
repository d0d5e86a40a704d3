#include <gtest/gtest.h>

#include <QSignalSpy>

#include "connections/StoreFixture.h"
#include "support/CaseName.h"

namespace sentora {
namespace {

using Kind = tolva::FlowEvent::Kind;

TEST(ConnectionStoreIntake, AnEmptyBatchChangesNothing) {
    StoreFixture fixture;
    QSignalSpy hosts(&fixture.store, &ConnectionStore::hostsChanged);
    fixture.store.ingest({});
    EXPECT_EQ(fixture.store.hostsRevision(), 0u);
    EXPECT_FALSE(fixture.store.lastEventAt());
    EXPECT_EQ(fixture.store.totalEvents(), 0);
    EXPECT_EQ(hosts.count(), 0);
}

// Views learn of a batch once, as changed and inserted rows; they are never reset.
TEST(ConnectionStoreIntake, EachBatchIsOneRevisionToldAsARowDiff) {
    StoreFixture fixture;
    auto& store = fixture.store;
    QSignalSpy hosts(&store, &ConnectionStore::hostsChanged);
    QSignalSpy inserted(&store, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&store, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&store, &QAbstractItemModel::modelReset);
    const auto flow = tolva::UUID::random();
    fixture.ingest({{.flow = flow, .host = "example.com"},
                    {.kind = Kind::stats, .flow = flow, .host = "example.com", .in = 10},
                    {.kind = Kind::closed, .flow = flow, .host = "example.com", .in = 20}});
    EXPECT_EQ(store.count(), 1);
    EXPECT_EQ(store.totalEvents(), 3);
    EXPECT_EQ(store.hostsRevision(), 1u);
    EXPECT_EQ(hosts.count(), 1);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 0);
    EXPECT_EQ(changed.count(), 0);

    fixture.ingest({{.host = "example.com"}, {.host = "example.org"}, {.host = "EXAMPLE.com."}});
    EXPECT_EQ(store.count(), 2);
    EXPECT_EQ(store.hostsRevision(), 2u);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 0);
    ASSERT_EQ(inserted.count(), 2);
    EXPECT_EQ(inserted[1][1].toInt(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(store.host(keyOf("example.com"))->openedCount, 3);
    EXPECT_EQ(store.data(store.index(1), ConnectionStore::titleRole).toString(), "example.org");
}

TEST(ConnectionStoreIntake, NameLookupsGatherOnTheResolversRowNewestFirst) {
    StoreFixture fixture;
    auto& store = fixture.store;
    fixture.ingest({{.host = "first.example", .ip = "9.9.9.9", .port = 53},
                    {.resolved = "second.example", .ip = "9.9.9.9", .port = 53}});
    const auto& row = fixture.only();
    EXPECT_EQ(row.key, keyOf("9.9.9.9"));
    EXPECT_EQ(row.title(), "DNS lookups via 9.9.9.9");
    EXPECT_FALSE(row.host);
    EXPECT_FALSE(row.resolvedHost);
    EXPECT_EQ(row.lookups, (std::vector<std::string>{"second.example", "first.example"}));
    EXPECT_TRUE(store.dnsNames().empty());  // a look-up names the resolver, not a server

    tolva::InspectionNote asked;
    for (int i = 3; i <= 51; ++i) {
        asked.dnsQuery = "name" + std::to_string(i) + ".example";
        fixture.ingest({{.ip = "9.9.9.9", .port = 53, .note = asked}});
    }
    ASSERT_TRUE(store.hosts().front().lookups);
    auto lookups = *store.hosts().front().lookups;
    ASSERT_EQ(lookups.size(), 50u);
    EXPECT_EQ(lookups.front(), "name51.example");
    EXPECT_EQ(lookups.back(), "second.example");  // the first name asked is gone
    fixture.ingest({{.host = "name20.example", .ip = "9.9.9.9", .port = 53}});
    EXPECT_EQ(store.hosts().front().lookups, lookups);
    fixture.ingest({{.host = "example.com"}});
    EXPECT_FALSE(store.host(keyOf("example.com"))->lookups);  // a server's row asks nothing
}

struct ByteCase {
    const char* name;
    std::vector<std::pair<Kind, std::uint64_t>> events;  // one flow: each event's incoming count
    std::uint64_t bytesIn;
    std::int64_t openFlows;
};

class ConnectionStoreBytes : public testing::TestWithParam<ByteCase> {};

// Every report carries the flow's totals: only growth counts, once, everywhere it is counted.
TEST_P(ConnectionStoreBytes, CountOnlyWhatEachReportAdds) {
    StoreFixture fixture;
    AppMinute minute;
    fixture.store.onMinute = [&](tolva::Date, const AppMinute& counters) { minute = counters; };
    const auto flow = tolva::UUID::random();
    for (const auto& [kind, in] : GetParam().events) fixture.ingest({{.kind = kind, .flow = flow, .in = in, .out = 1}});
    const auto& row = fixture.only();
    EXPECT_EQ(row.bytesIn, GetParam().bytesIn);
    EXPECT_EQ(row.openFlows, GetParam().openFlows);
    EXPECT_EQ(fixture.store.appStats().at("system:curl").bytesIn, GetParam().bytesIn);
    fixture.tick(60);
    EXPECT_EQ(minute["system:curl"].bytesIn, GetParam().bytesIn);
}

INSTANTIATE_TEST_SUITE_P(
    Flows, ConnectionStoreBytes,
    testing::Values(
        ByteCase{"growingThenLowerThenClosed",
                 {{Kind::opened, 0}, {Kind::stats, 100}, {Kind::stats, 300}, {Kind::stats, 250}, {Kind::closed, 400}},
                 400,
                 0},
        // A flow first met in the middle (the application started later, or its baseline was
        // forgotten): what it moved before is not counted as if it had just moved it.
        ByteCase{"firstSeenAtStats", {{Kind::stats, 500}, {Kind::stats, 700}}, 200, 0},
        ByteCase{"firstSeenAtClose", {{Kind::closed, 500}}, 0, 0},
        ByteCase{"closedTwice", {{Kind::opened, 0}, {Kind::closed, 50}, {Kind::closed, 50}}, 50, 0},
        ByteCase{"stillOpen", {{Kind::opened, 0}, {Kind::stats, 70}}, 70, 1}),
    caseName);

TEST(ConnectionStoreIntake, ClearingKeepsStatisticsAndWhatOpenFlowsAlreadyCounted) {
    StoreFixture fixture;
    auto& store = fixture.store;
    QSignalSpy removed(&store, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&store, &QAbstractItemModel::modelReset);
    const auto flow = tolva::UUID::random();
    fixture.ingest({{.flow = flow, .host = "example.com"},
                    {.kind = Kind::stats, .flow = flow, .host = "example.com", .in = 1000},
                    {.kind = Kind::blocked, .host = "blocked.example"}});
    store.setSelectedHost(keyOf("example.com"));
    fixture.tick();

    store.resetCounters();
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(store.totalEvents(), 0);
    EXPECT_EQ(store.totalBlocked(), 0);
    EXPECT_TRUE(store.recent().empty());
    EXPECT_FALSE(store.selectedHost());
    EXPECT_EQ(store.appStats().at("system:curl").blocked, 1);

    // The open flow reports again: only what it moved since its last report is new.
    fixture.ingest({{.kind = Kind::stats, .flow = flow, .host = "example.com", .in = 1500}});
    EXPECT_EQ(fixture.only().bytesIn, 500u);
    fixture.tick();
    EXPECT_EQ(store.currentRate()->bytesIn, 500u);
    EXPECT_EQ(store.appStats().at("system:curl").bytesIn, 1500u);
}

// Thousands of rows of a few apps hold each app's key and identity once: every row and
// destination key of one app shares them, across batches.
TEST(ConnectionStoreIntake, RowsOfOneAppShareItsKeyAndIdentity) {
    StoreFixture fixture;
    auto& store = fixture.store;
    fixture.ingest({{.host = "one.example"}, {.host = "two.example"}, {.app = "wget", .host = "one.example"}});
    fixture.ingest({{.host = "three.example"}});
    const auto& curl = *store.host(keyOf("one.example"));
    const auto& wget = *store.host(keyOf("one.example", "wget"));
    for (const char* other : {"two.example", "three.example"}) {
        SCOPED_TRACE(other);
        const auto& row = *store.host(keyOf(other));
        EXPECT_TRUE(row.key.appKey.sharesWith(curl.key.appKey));
        EXPECT_TRUE(row.app.sharesWith(curl.app));
        EXPECT_TRUE(store.destinations().find(keyOf(other))->first.appKey.sharesWith(curl.key.appKey));
    }
    EXPECT_FALSE(wget.key.appKey.sharesWith(curl.key.appKey));
    EXPECT_EQ(wget.app->signingID, "wget");
    EXPECT_EQ(curl.key.appKey, "system:curl");
}

TEST(ConnectionStoreIntake, AFlowIsCountedWhereItsEventNamesItEvenAfterItsDestinationWasForgotten) {
    StoreFixture fixture;
    auto& store = fixture.store;
    const auto flow = tolva::UUID::random();
    // Opened by address only, then named: the new bytes go to the named destination.
    fixture.ingest({{.flow = flow}, {.kind = Kind::stats, .flow = flow, .in = 100}});
    fixture.ingest({{.kind = Kind::stats, .flow = flow, .host = "example.com", .in = 300}});
    ASSERT_EQ(store.count(), 2);
    EXPECT_EQ(store.host(keyOf("93.184.216.34"))->bytesIn, 100u);
    EXPECT_EQ(store.host(keyOf("example.com"))->bytesIn, 200u);

    // Cleared and then quiet until its destinations are forgotten: the next report makes a new one.
    store.resetCounters();
    fixture.tick(180);
    ASSERT_TRUE(store.destinations().empty());
    fixture.ingest({{.kind = Kind::stats, .flow = flow, .host = "example.com", .in = 350}});
    EXPECT_EQ(fixture.only().bytesIn, 50u);
    EXPECT_TRUE(store.destinations().contains(keyOf("example.com")));
    EXPECT_EQ(store.destinations().at(keyOf("example.com")).row, 0u);
}

TEST(ConnectionStoreIntake, FlowBaselinesForgetTheLeastRecentlyReportedBeyondTheirLimit) {
    FlowBaselines flows(3);
    const auto a = tolva::UUID::random(), b = tolva::UUID::random(), c = tolva::UUID::random();
    flows.opened(a, tolva::Date{1});
    flows.opened(b, tolva::Date{2});
    flows.opened(c, tolva::Date{3});
    EXPECT_EQ(flows.report(a, {100, 0}).growth.in, 100u);  // a reported last: b is now the oldest
    flows.opened(tolva::UUID::random(), tolva::Date{4});
    EXPECT_EQ(flows.size(), 3u);
    EXPECT_FALSE(flows.contains(b));
    EXPECT_EQ(flows.report(a, {150, 0}).growth.in, 50u);
    EXPECT_EQ(flows.report(b, {80, 0}).growth.in, 0u);  // forgotten: its total becomes its baseline
    EXPECT_FALSE(flows.contains(c));                    // and c, now the oldest, makes room for it
    const auto closed = flows.close(a, {180, 5});
    EXPECT_EQ(closed.growth, (ByteCounts{30, 5}));
    EXPECT_EQ(closed.openedAt, tolva::Date{1});
    EXPECT_FALSE(flows.contains(a));

    // A flow first met by a report has no opening; one opened at the clock's zero has one.
    const auto reported = tolva::UUID::random(), atZero = tolva::UUID::random();
    flows.report(reported, {10, 0});
    flows.opened(atZero, tolva::Date{0});
    EXPECT_EQ(flows.close(reported, {25, 0}).openedAt, std::nullopt);
    EXPECT_EQ(flows.close(atZero, {0, 0}).openedAt, tolva::Date{0});
}

TEST(ConnectionStoreIntake, TheRingKeepsTheLatestTenThousandInArrivalOrder) {
    StoreFixture fixture;
    std::vector<tolva::FlowEvent> batch;
    for (int i = 0; i < 10'001; ++i) batch.push_back(flowEvent({.at = 1'700'000'000.0 + i}));
    fixture.store.ingest(batch);
    const auto& ring = fixture.store.recent();
    EXPECT_EQ(ring.size(), 10'000u);
    EXPECT_EQ(ring.start(), 1u);
    EXPECT_EQ(ring.at(0).id, batch[10'000].id);  // the newest took the oldest's slot
    const auto ordered = fixture.store.recentEvents();
    EXPECT_EQ(ordered.front().id, batch[1].id);
    EXPECT_EQ(ordered.back().id, batch[10'000].id);
    EXPECT_EQ(fixture.store.totalEvents(), 10'001);
}

TEST(ConnectionStoreIntake, ABlockIsADenialCountedEverywhere) {
    StoreFixture fixture;
    fixture.ingest(
        {{.host = "example.com", .verdict = tolva::Action::allow}, {.kind = Kind::blocked, .host = "example.com"}});
    const auto& row = fixture.only();
    EXPECT_EQ(row.verdict, tolva::Action::deny);
    EXPECT_EQ(row.blockedCount, 1);
    EXPECT_EQ(fixture.store.totalBlocked(), 1);
    fixture.tick();
    ASSERT_TRUE(fixture.store.heartbeat(keyOf("example.com")));
    EXPECT_EQ(fixture.store.heartbeat(keyOf("example.com"))->blocks(59), 1);
}

TEST(ConnectionStoreIntake, ADestinationWaitsForARuleOnlyAfterAnUnruledOutboundDecision) {
    struct Case {
        EventSpec last;
        bool unmatched;
    };
    const auto rule = tolva::UUID::random();
    const Case cases[] = {
        {{.verdict = tolva::Action::allow}, true},
        {{.kind = Kind::blocked, .verdict = tolva::Action::deny}, true},
        {{.verdict = tolva::Action::allow, .direction = tolva::Direction::inbound}, false},
        {{.verdict = tolva::Action::allow, .rule = rule}, false},
        {{.verdict = tolva::Action::allow, .platform = true}, false},
        {{}, false},
        {{.kind = Kind::stats, .verdict = tolva::Action::allow}, true},  // only opens and blocks decide
    };
    for (const auto& c : cases) {
        StoreFixture fixture;
        fixture.ingest({{.verdict = tolva::Action::allow}});
        fixture.ingest({c.last});
        EXPECT_EQ(fixture.only().unmatched, c.unmatched) << &c - cases;
    }
}

// Addresses of content networks met without any name carry media and downloads.
TEST(ConnectionStoreIntake, NamelessContentNetworkAddressesAreContent) {
    struct Case {
        const char* owner;
        std::optional<std::string> host;
        std::optional<std::string> resolved;
        tolva::Category category;
    };
    const Case cases[] = {
        {"Cloudflare, Inc.", std::nullopt, std::nullopt, tolva::Category::content},
        {"Cloudflare, Inc.", std::nullopt, "host7.example", tolva::Category::unknown},
        {"Akamai International B.V.", std::nullopt, "host7.example", tolva::Category::content},
        {"Fastly, Inc.", std::nullopt, "host7.example", tolva::Category::content},
        {"Amazon.com, Inc.", std::nullopt, std::nullopt, tolva::Category::content},
        {"Fastly, Inc.", "host7.example", std::nullopt, tolva::Category::unknown},
        {"Hetzner Online GmbH", std::nullopt, std::nullopt, tolva::Category::unknown},
    };
    for (const auto& c : cases) {
        StoreFixture fixture({{"198.51.100.7", tolva::GeoResult{.country = "US", .asnOrg = c.owner}}});
        fixture.ingest({{.host = c.host, .resolved = c.resolved, .ip = "198.51.100.7"}});
        EXPECT_EQ(fixture.only().category, c.category) << c.owner << " " << c.resolved.value_or("-");
    }
}

TEST(ConnectionStoreIntake, PassiveNamesRememberWhatAnAddressWasLastCalled) {
    StoreFixture fixture;
    auto& store = fixture.store;
    QSignalSpy names(&store, &ConnectionStore::dnsNamesChanged);
    fixture.ingest({{.host = "Example.COM.", .ip = "192.0.2.1"},
                    {.host = "printer.local", .ip = "192.0.2.2"},
                    {.host = "resolver.example", .ip = "192.0.2.3", .port = 53},
                    {.resolved = "host7.example", .ip = "192.0.2.4"}});
    EXPECT_EQ(store.dnsNames(), (DNSNames{{"192.0.2.1", "example.com"}, {"192.0.2.4", "host7.example"}}));
    EXPECT_EQ(names.count(), 1);
    fixture.ingest({{.host = "example.com", .ip = "192.0.2.1"}});
    EXPECT_EQ(names.count(), 1);  // the same name again changes nothing

    // Another destination renames the address; the first one's next event names it back.
    fixture.ingest({{.host = "other.example", .ip = "192.0.2.1"}});
    fixture.ingest({{.host = "example.com", .ip = "192.0.2.1"}});
    EXPECT_EQ(store.dnsNames().at("192.0.2.1"), "example.com");
    EXPECT_EQ(names.count(), 3);

    // Beyond its limit the table starts again; a destination named before is named again.
    std::vector<tolva::FlowEvent> many;
    for (std::size_t index = 0; index < ConnectionStore::dnsNamesLimit; ++index) {
        const auto number = std::to_string(index);
        many.push_back(flowEvent({.host = "host" + number + ".example", .ip = "10.0." + number}));
    }
    store.ingest(many);
    EXPECT_TRUE(store.dnsNames().empty());
    fixture.ingest({{.host = "example.com", .ip = "192.0.2.1"}});
    EXPECT_EQ(store.dnsNames(), (DNSNames{{"192.0.2.1", "example.com"}}));
}

TEST(ConnectionStoreIntake, TheCompanyLineNamesARelayOnlyBesideACompany) {
    HostSummary summary;
    summary.host = "mask.icloud.com";
    EXPECT_FALSE(summary.companyName());
    summary.refreshBrand();
    ASSERT_TRUE(summary.brand);
    EXPECT_EQ(summary.companyName(), summary.brand->name + " · iCloud Private Relay");
    summary.host = std::nullopt;
    summary.refreshBrand();
    EXPECT_FALSE(summary.brand);  // no names and no location
}

}  // namespace
}  // namespace sentora
