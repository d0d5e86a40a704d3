#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "connections/StoreFixture.h"
#include "foundation/RawValue.h"
#include "globe/GlobeItem.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "support/TestDatabase.h"
#include "worldmap/WorldMapState.h"

namespace sentora {
namespace {

// Two destinations of curl, in Berlin and New York, and the page's state over them on an
// 800 × 600 globe, drawing into an item of its own.
struct Map {
    StoreFixture fixture{{
        {"192.0.2.1", tolva::GeoResult{.coord = {52.5, 13.4}, .city = "Berlin", .country = "DE"}},
        {"192.0.2.2", tolva::GeoResult{.coord = {40.7, -74}, .city = "New York", .country = "US"}},
    }};
    std::shared_ptr<tolva::TolvaDatabase> database = tolva::testing::inMemoryDatabase();
    std::unique_ptr<RuleStore> rules;
    GlobeItem item;
    WorldMapState state;

    explicit Map(bool withDatabase = true) {
        rules = std::make_unique<RuleStore>(
            withDatabase ? RuleStore::Opened{database, std::nullopt} : RuleStore::Opened{nullptr, "disk I/O error"},
            RuleStore::Machine{}, fixture.scheduler, std::vector<tolva::RemoteMatcher>{});
        const double at = fixture.scheduler.now().secondsSince1970;
        fixture.ingest({{.host = "berlin.example", .ip = "192.0.2.1", .at = at},
                        {.host = "newyork.example", .ip = "192.0.2.2", .at = at}});
        state.setConnections(&fixture.store);
        state.setRules(rules.get());
        state.setScheduler(&fixture.scheduler);
        state.setGlobe(&item);
        state.setFrameSize(800, 600);
    }
    QPointF onScreen(double lat, double lon) const {
        const auto at = state.frame().ortho.project(lat * M_PI / 180, lon * M_PI / 180);
        return {at.point.x, at.point.y};
    }
    int framesIn(double seconds) {
        const int before = state.framesDrawn();
        fixture.scheduler.advance(seconds);
        return state.framesDrawn() - before;
    }
};

// The globe draws 24 frames a second while it can be seen, and none at all while the page is
// hidden, its window is off screen, the application is in the background or motion is reduced.
TEST(WorldMapState, DrawsNothingWhileItCannotBeSeen) {
    Map map;
    EXPECT_TRUE(map.state.animating());
    const int shown = map.framesIn(10);
    EXPECT_GE(shown, 230);
    EXPECT_LE(shown, 241);
    const struct {
        const char* what;
        void (WorldMapState::*set)(bool);
        bool still;
    } stops[] = {
        {"page hidden", &WorldMapState::setPageShown, false},
        {"window off screen", &WorldMapState::setWindowVisible, false},
        {"application inactive", &WorldMapState::setAppActive, false},
        {"reduce motion", &WorldMapState::setReduceMotion, true},
    };
    for (const auto& stop : stops) {
        (map.state.*stop.set)(stop.still);
        EXPECT_FALSE(map.state.animating()) << stop.what;
        EXPECT_EQ(map.framesIn(10), 0) << stop.what;
        (map.state.*stop.set)(!stop.still);
        EXPECT_GE(map.framesIn(1), 23) << stop.what << ": runs again";
    }
    EXPECT_EQ(map.item.frame().arcs.size(), 2u) << "the item has the frame";
}

TEST(WorldMapState, ATapPicksTheDestinationUnderItAndAnEmptyTapClears) {
    Map map;
    const QPointF berlin = map.onScreen(52.5, 13.4);
    map.state.tap(berlin.x(), berlin.y());
    ASSERT_TRUE(map.fixture.store.selectedHost());
    EXPECT_EQ(map.fixture.store.selectedHost()->remote, "berlin.example");
    EXPECT_EQ(map.state.card().value("destination").toString(), "berlin.example");
    EXPECT_EQ(map.state.cardPosition(), QPointF(berlin.x() + 14, berlin.y() - 40));
    map.state.tap(5, 5);
    EXPECT_FALSE(map.fixture.store.selectedHost());
    EXPECT_TRUE(map.state.card().isEmpty());
}

// "Block" on the card makes a rule for good for the destination's app and name, and the card
// closes 1.4 s later; a rule that cannot be stored says so instead of "rule added".
TEST(WorldMapState, TheCardsDecisionBecomesARuleAndTheCardCloses) {
    Map map;
    const QPointF berlin = map.onScreen(52.5, 13.4);
    map.state.tap(berlin.x(), berlin.y());
    map.state.decideCard("deny");
    EXPECT_EQ(map.state.cardDecision(), "deny");
    EXPECT_FALSE(map.state.cardRuleFailed());
    ASSERT_EQ(map.rules->rules().size(), 1u);
    const tolva::Rule& rule = map.rules->rules().front();
    EXPECT_EQ(rule.remote, tolva::RemoteMatcher::host("berlin.example"));
    EXPECT_EQ(rule.action, tolva::Action::deny);
    EXPECT_EQ(rule.lifetime, tolva::Lifetime::forever());
    EXPECT_FALSE(rule.port);
    EXPECT_EQ(rule.app->signingID, "curl");
    map.fixture.scheduler.advance(1.3);
    EXPECT_FALSE(map.state.card().isEmpty());
    map.fixture.scheduler.advance(0.2);
    EXPECT_TRUE(map.state.card().isEmpty());
    EXPECT_FALSE(map.fixture.store.selectedHost());

    Map broken(false);
    const QPointF there = broken.onScreen(40.7, -74);
    broken.state.tap(there.x(), there.y());
    broken.state.decideCard("deny");
    EXPECT_TRUE(broken.state.cardRuleFailed());
}

// "Investigate" on the card opens the main window's one sheet for the tapped destination; a
// destination the store no longer holds opens nothing.
TEST(WorldMapState, InvestigatingAsksTheNavigationForTheSheet) {
    Map map;
    Navigation navigation;
    map.state.setNavigation(&navigation);
    const QPointF berlin = map.onScreen(52.5, 13.4);
    map.state.tap(berlin.x(), berlin.y());
    map.state.investigateCard();
    ASSERT_TRUE(navigation.investigation());
    EXPECT_EQ(navigation.investigation()->second, "berlin.example");
    EXPECT_EQ(navigation.investigation()->first, map.fixture.store.selectedHost()->appKey);

    navigation.closeInvestigation();
    map.state.investigateHost("curl", "gone.example");
    EXPECT_FALSE(navigation.investigating());
}

TEST(WorldMapState, AFocusedCountryThatVanishesLetsTheGlobeTurnAgain) {
    Map map;
    map.state.setFocusedCountry("US");
    EXPECT_EQ(map.state.focusedCountry(), "US");
    EXPECT_TRUE(map.state.turning().turn()) << "the globe turns to it";
    EXPECT_EQ(map.state.frame().highlightCountry, std::optional<std::string>("US"));
    const auto every = tolva::allCases<tolva::Category>();
    map.fixture.store.setHiddenCategories(std::set<tolva::Category>(every.begin(), every.end()));
    EXPECT_EQ(map.state.focusedCountry(), "");
}

}  // namespace
}  // namespace sentora
