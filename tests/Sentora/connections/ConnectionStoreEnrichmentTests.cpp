#include <gtest/gtest.h>

#include "connections/StoreFixture.h"

namespace sentora {
namespace {

// Addresses of an anycast network (Cloudflare), of an ordinary one, and of nowhere known.
tolva::FakeGeoResolver::Table places() {
    tolva::FakeGeoResolver::Table table;
    for (int i = 1; i <= 5; ++i) {
        table["104.16.0." + std::to_string(i)] = tolva::GeoResult{.coord = {37.77, -122.42},
                                                                  .city = "San Francisco",
                                                                  .country = "US",
                                                                  .asnOrg = "Cloudflare, Inc.",
                                                                  .asn = 13335};
    }
    table["192.0.2.80"] = tolva::GeoResult{.country = "NL", .asnOrg = "Example Hosting B.V.", .asn = 64500};
    return table;
}

struct EnrichmentFixture : StoreFixture {
    EnrichmentFixture() : StoreFixture(places()) { store.setReverseLookupsEnabled(true); }

    // Answers the pending look-up of `address`.
    void answer(const std::string& address, std::optional<std::string> name) {
        const auto found = std::ranges::find(lookups, address, &FakeReverseResolver::Pending::address);
        ASSERT_NE(found, lookups.end()) << address;
        auto answerIt = found->answer;
        lookups.erase(found);
        answerIt(std::move(name));
    }
};

TEST(ConnectionStoreEnrichment, OneLookUpPerAnycastAddressRelocatesEveryDestinationThere) {
    EnrichmentFixture fixture;
    auto& store = fixture.store;
    fixture.ingest({{.app = "curl", .ip = "104.16.0.1"}, {.app = "wget", .ip = "104.16.0.1"}});
    ASSERT_EQ(fixture.lookups.size(), 1u);
    EXPECT_EQ(store.host(keyOf("104.16.0.1"))->geo->source, tolva::GeoSource::nearestEdge);

    // The answer waits while a menu is open.
    const auto revision = store.hostsRevision();
    fixture.menuTracking.menuOpened();
    fixture.answer("104.16.0.1", "fra16s12-in-f1.example.net");
    EXPECT_EQ(store.hostsRevision(), revision);
    fixture.menuTracking.menuClosed();
    EXPECT_EQ(store.hostsRevision(), revision + 1);
    for (const auto* app : {"curl", "wget"}) {
        const auto& geo = store.host(keyOf("104.16.0.1", app))->geo;
        ASSERT_TRUE(geo) << app;
        EXPECT_EQ(geo->source, tolva::GeoSource::serverName) << app;
        EXPECT_EQ(geo->city, "Frankfurt") << app;
        EXPECT_EQ(geo->asnOrg, "Cloudflare, Inc.") << app;
    }
    fixture.ingest({{.app = "git", .ip = "104.16.0.1"}});
    EXPECT_TRUE(fixture.lookups.empty());  // once a run
}

TEST(ConnectionStoreEnrichment, OnlyAnycastAddressesAreAskedAndOnlyWhileSwitchedOn) {
    struct Case {
        const char* name;
        bool enabled;
        EventSpec event;
        bool asked;
    };
    const Case cases[] = {
        {"anycast", true, {.ip = "104.16.0.1"}, true},
        {"switchedOff", false, {.ip = "104.16.0.1"}, false},
        {"ordinaryNetwork", true, {.ip = "192.0.2.80"}, false},
        {"unknownAddress", true, {.ip = "198.51.100.1"}, false},
        {"placedByItsName", true, {.host = "ams3-edge.example.com", .ip = "104.16.0.1"}, false},
    };
    for (const auto& c : cases) {
        EnrichmentFixture fixture;
        fixture.store.setReverseLookupsEnabled(c.enabled);
        fixture.ingest({c.event});
        EXPECT_EQ(fixture.lookups.size(), c.asked ? 1u : 0u) << c.name;
        EXPECT_EQ(fixture.store.askedServerName().size(), c.asked ? 1u : 0u) << c.name;
    }
}

TEST(ConnectionStoreEnrichment, AFifthLookUpGetsNothingAndIsNeverAskedAgain) {
    EnrichmentFixture fixture;
    for (int i = 1; i <= 5; ++i) fixture.ingest({{.ip = "104.16.0." + std::to_string(i)}});
    EXPECT_EQ(fixture.lookups.size(), 4u);
    const auto revision = fixture.store.hostsRevision();
    fixture.scheduler.runDue();  // the refused one is answered with no name
    EXPECT_EQ(fixture.store.hostsRevision(), revision);
    EXPECT_TRUE(fixture.store.serverNames().empty());
    fixture.answer("104.16.0.1", std::nullopt);
    fixture.ingest({{.app = "wget", .ip = "104.16.0.5"}});
    EXPECT_EQ(fixture.lookups.size(), 3u);
    EXPECT_EQ(fixture.store.askedServerName().size(), 5u);
}

TEST(ConnectionStoreEnrichment, ReverseAnswersAreKeptNamesAndMissingNamesAlike) {
    StoreFixture fixture;
    ReverseDNS reverse(std::make_unique<FakeReverseResolver>(fixture.lookups), fixture.scheduler);
    std::vector<std::optional<std::string>> answers;
    const auto record = [&](std::optional<std::string> name) { answers.push_back(std::move(name)); };
    reverse.lookup("192.0.2.1", record);
    reverse.lookup("192.0.2.2", record);
    EXPECT_EQ(reverse.inFlight(), 2);
    fixture.lookups[0].answer("one.example");
    fixture.lookups[1].answer(std::nullopt);
    EXPECT_EQ(reverse.inFlight(), 0);
    reverse.lookup("192.0.2.1", record);
    reverse.lookup("192.0.2.2", record);
    EXPECT_EQ(answers.size(), 2u);  // cached answers still come after the call returns
    fixture.scheduler.runDue();
    EXPECT_EQ(fixture.lookups.size(), 2u);  // no new look-ups
    EXPECT_EQ(answers,
              (std::vector<std::optional<std::string>>{"one.example", std::nullopt, "one.example", std::nullopt}));
}

// Thousands of rows repeat a few locations: those placed alike hold one copy, which goes once
// no row holds it.
TEST(ConnectionStoreEnrichment, RowsPlacedAlikeShareOneLocationUntilNoRowHoldsIt) {
    StoreFixture fixture(places());
    auto& store = fixture.store;
    fixture.ingest({{.app = "curl", .ip = "192.0.2.80"},
                    {.app = "wget", .ip = "192.0.2.80"},
                    {.app = "curl", .ip = "104.16.0.3"}});
    const auto& curl = store.host(keyOf("192.0.2.80"))->geo;
    const auto& wget = store.host(keyOf("192.0.2.80", "wget"))->geo;
    const auto& other = store.host(keyOf("104.16.0.3"))->geo;
    EXPECT_TRUE(curl.sharesWith(wget));
    EXPECT_EQ(curl, places().at("192.0.2.80"));
    EXPECT_FALSE(curl.sharesWith(other));
    EXPECT_EQ(store.sharedLocations(), 2u);

    store.refreshGeo();  // placed again: still one copy a location
    EXPECT_TRUE(store.host(keyOf("192.0.2.80"))->geo.sharesWith(store.host(keyOf("192.0.2.80", "wget"))->geo));
    EXPECT_EQ(store.sharedLocations(), 2u);

    store.resetCounters();
    fixture.tick(61);  // the minute that lets go of what no row holds
    EXPECT_EQ(store.sharedLocations(), 0u);
    fixture.ingest({{.app = "git", .ip = "192.0.2.80"}});
    EXPECT_EQ(store.host(keyOf("192.0.2.80", "git"))->geo, places().at("192.0.2.80"));
    EXPECT_EQ(store.sharedLocations(), 1u);
}

TEST(ConnectionStoreEnrichment, ANameForAnUnusedAddressIsKeptAndStillAChange) {
    EnrichmentFixture fixture;
    fixture.store.applyServerName("edge.example", "203.0.113.5");
    EXPECT_EQ(fixture.store.serverNames().at("203.0.113.5"), "edge.example");
    EXPECT_EQ(fixture.store.hostsRevision(), 1u);
}

TEST(ConnectionStoreEnrichment, MovingHomeUsesRawLocationsAndSkipsSyntheticLoad) {
    EnrichmentFixture fixture;
    auto& store = fixture.store;
    fixture.ingest({{.host = "fra16s12.example.net", .ip = "104.16.0.2"},
                    {.team = "STRESS", .host = "fra16s12.example.net", .ip = "104.16.0.2"}});
    const HostKey synthetic{"STRESS:curl", "fra16s12.example.net"};
    EXPECT_EQ(store.host(keyOf("fra16s12.example.net"))->geo->source, tolva::GeoSource::serverName);
    store.relocate();
    EXPECT_EQ(store.host(keyOf("fra16s12.example.net"))->geo, places().at("104.16.0.2"));
    EXPECT_EQ(store.host(synthetic)->geo->source, tolva::GeoSource::serverName);
    store.refreshGeo();
    EXPECT_EQ(store.host(keyOf("fra16s12.example.net"))->geo->source, tolva::GeoSource::serverName);
    EXPECT_EQ(store.host(keyOf("fra16s12.example.net"))->brand->name, "Cloudflare");
}

}  // namespace
}  // namespace sentora
