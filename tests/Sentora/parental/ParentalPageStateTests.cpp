/*
 * Checks the lines under a shield's tile and the page state that shows the tiles. ShieldTileText
 * is handed the time and the locale along with the shield's state, so a table of cases covers it
 * without a clock. ParentalPageState is joined to a rule store and a shield service; the test
 * changes either the page or the store and watches the page's signals and values follow.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <string>

#include "parental/IdleShieldService.h"
#include "parental/ParentalPageState.h"
#include "parental/ShieldTileText.h"
#include "rules/RuleStoreFixture.h"

namespace sentora {
namespace {

using Status = ShieldService::Status;
using Lines = ShieldTileText::Lines;

TEST(ShieldTileText, TheLinesUnderTheBlurbFollowTheShieldAndItsList) {
    const tolva::Date now{1'700'000'000};
    const Status sized{.names = 84'767, .updated = std::nullopt, .failed = {}};
    // Two hours before the fixed now, 7,200 s, which the full case expects as "updated 2 hours
    // ago".
    const Status aged{.names = 84'767, .updated = now.addingSeconds(-2 * 3'600), .failed = {}};
    const Status failing{.names = 3, .updated = std::nullopt, .failed = {"URLhaus"}};
    const Status empty{.names = 0, .updated = std::nullopt, .failed = {}};
    struct Case {
        const char* name;
        bool on;
        const Status* status;
        bool updating;
        std::int64_t blocked;
        Lines lines;
    };
    // Off outranks everything, even an update in progress and 9 blocked connections. A missing
    // status waits, while an empty list being updated shows the spinner. With names already in the
    // list, an update shows none. A count of 0 leaves out the blocked line.
    const Case cases[] = {
        {"off shows nothing", false, &aged, true, 9, {}},
        {"no list waits", true, nullptr, false, 0, {.list = "Waiting for the list to download."}},
        {"an empty list downloads", true, &empty, true, 0, {.list = "Downloading the list\u2026", .spinner = true}},
        {"size without age", true, &sized, false, 0, {.list = "84,767 sites blocked"}},
        {"size and age",
         true,
         &aged,
         false,
         1'284,
         {.blocked = "1,284 connections blocked in total", .list = "84,767 sites blocked \u00B7 updated 2 hours ago"}},
        {"a failed update",
         true,
         &failing,
         true,
         1,
         {.blocked = "1 connections blocked in total", .list = "3 sites blocked", .failedNote = true}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShieldTileText::lines(c.on, c.status, c.updating, c.blocked, now, tolva::Locale("en")), c.lines)
            << c.name;
    }
}

TEST(ParentalPageState, TilesFollowTheChoicesTheBlockCountsAndProtection) {
    RuleStoreFixture rules;
    rules.make();
    IdleShieldService shields(rules.store.get());
    ParentalPageState page;
    page.setShields(&shields);
    page.setRules(rules.store.get());
    ASSERT_EQ(page.tiles().size(), 7);
    EXPECT_EQ(page.tiles().at(4).toMap()["name"].toString(), "Ads & Trackers Shield");
    EXPECT_FALSE(page.paused());

    QSignalSpy tiles(&page, &ParentalPageState::tilesChanged);
    page.setShield("adsTrackers", true);
    EXPECT_GE(tiles.count(), 1);
    EXPECT_TRUE(page.tiles().at(4).toMap()["on"].toBool());

    tiles.clear();
    RuleStore::Usage usage;
    // The tile takes its count from the usage of the shield's own rule, so the hits go under that
    // rule's id.
    usage[tolva::Shields::ruleID(tolva::Shield::adsTrackers)].hits = 3;
    rules.store->setUsage(usage);
    EXPECT_EQ(tiles.count(), 1);
    EXPECT_EQ(page.tiles().at(4).toMap()["blocked"].toString(), "3 connections blocked in total");

    QSignalSpy choices(&page, &ParentalPageState::choicesChanged);
    // One choice moves two values: child safety switches on safariOnly as well.
    page.setChildSafety(true);
    EXPECT_TRUE(page.childSafetyOn());
    EXPECT_TRUE(page.safariOnly());
    EXPECT_GE(choices.count(), 1);

    QSignalSpy paused(&page, &ParentalPageState::pausedChanged);
    auto settings = rules.store->appSettings();
    // The page has no switch of its own for this. Turning off the firewall in the store is enough
    // to pause it, with a single signal.
    settings.firewallEnabled = false;
    rules.store->setAppSettings(settings);
    EXPECT_TRUE(page.paused());
    EXPECT_EQ(paused.count(), 1);
}

TEST(ParentalPageState, TheSourcesAreEveryShieldsListsAndTheBuiltInOne) {
    // Neither shields nor rules are set: the list of sources does not depend on them.
    ParentalPageState page;
    const auto sources = page.sources();
    ASSERT_EQ(sources.size(), 10);
    EXPECT_EQ(sources.at(5).toMap()["name"].toString(), "Morvane curated gaming list");
    // The built-in list has no page to link to, so its homepage is an empty text.
    EXPECT_EQ(sources.at(5).toMap()["homepage"].toString(), "");
    EXPECT_EQ(sources.at(8).toMap()["licence"].toString(), "CC0-1.0");
}

}  // namespace
}  // namespace sentora
