/*
 * Checks that changes to places, app settings, preferences and the assistant's model rules are
 * stored and reach exactly the services that need them. A test calls the model, then compares the
 * stored settings or rules with the journal entries written since a mark. The list of places lives
 * in the app settings, while the active place and the mode live in the filter settings, and a
 * change to the latter is what goes over the link. Two fixtures build on ModelFixture: one with
 * prepared places in memory, one with a database file that can be read back independently.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>

#include "firewall/Firewall.h"
#include "geo/MMDBGeoResolver.h"
#include "logos/LogoStore.h"
#include "rules/RuleStoreFixture.h"
#include "shell/ModelServerRules.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

using tolva::SecurityLevel;

// Keeps the stored order, so comparisons also show where a new place was put.
std::vector<std::string> placeNames(const AppSettings& settings) {
    std::vector<std::string> names;
    for (const auto& place : settings.profiles) names.push_back(place.name);
    return names;
}

// A model with a database and the places "Home" (active, at level agent) and "Office".
struct PlacesFixture : ModelFixture {
    // The database is set before make() so that settings are stored and sent. The places go in
    // first and the active one is chosen afterwards, since the two are kept in separate settings.
    PlacesFixture() {
        services.database = tolva::testing::inMemoryDatabase();
        make();
        auto app = rules().appSettings();
        app.profiles = {{.name = "Home", .ssids = {"home-wifi"}, .securityLevel = SecurityLevel::agent},
                        {.name = "Office", .ssids = {}, .securityLevel = {}}};
        rules().setAppSettings(app);
        auto filter = rules().filterSettings();
        filter.activeProfile = "Home";
        filter.securityLevel = SecurityLevel::agent;
        rules().setFilterSettings(filter);
        // Taken last, so entries caused by the set-up are left out of sinceMark().
        mark = services.journal.size();
    }
    RuleStore& rules() { return *services.rules; }
    Journal sinceMark() const { return journalSince(mark); }
    std::size_t mark = 0;
};

TEST(Places, AddedNamesAreTrimmedAndNeverTwice) {
    using Names = std::vector<std::string>;
    const Names before{"Home", "Office"};
    struct Case {
        const char* name;
        Names after;
    };
    // Spaces and tabs are cut from both ends before names are compared, so " Home " counts as a
    // repeat and " \t " as empty; both leave the list alone. A newline is not cut, so "Lab\n" is
    // kept whole.
    for (const auto& c : {Case{"  Café \t", {"Home", "Office", "Café"}}, Case{"Home", before}, Case{" Home ", before},
                          Case{" \t ", before}, Case{"", before}, Case{"Lab\n", {"Home", "Office", "Lab\n"}}}) {
        PlacesFixture fixture;
        fixture.model->addProfile(std::string_view(c.name));
        EXPECT_EQ(placeNames(fixture.rules().appSettings()), c.after) << '"' << c.name << '"';
        EXPECT_TRUE(fixture.sinceMark().empty());  // nothing reaches the filter
    }
}

TEST(Places, RemovingTheActivePlaceClearsItKeepsTheModeAndTellsTheFilter) {
    PlacesFixture fixture;
    fixture.model->removeProfile(std::string("Home"));
    EXPECT_EQ(placeNames(fixture.rules().appSettings()), std::vector<std::string>{"Office"});
    EXPECT_EQ(fixture.rules().filterSettings().activeProfile, std::nullopt);
    // The mode came from the removed place but stays: removing a place must not change how
    // strictly the filter works.
    EXPECT_EQ(fixture.rules().filterSettings().securityLevel, SecurityLevel::agent);
    // Read from the database as well, so the cleared place would not come back at the next load.
    EXPECT_EQ(fixture.services.database->filterSettings()->activeProfile, std::nullopt);
    EXPECT_EQ(fixture.sinceMark(), Journal{"link.settings"});
}

TEST(Places, RemovingAnotherPlaceSendsNothing) {
    PlacesFixture fixture;
    fixture.model->removeProfile(std::string("Office"));
    EXPECT_EQ(placeNames(fixture.rules().appSettings()), std::vector<std::string>{"Home"});
    EXPECT_EQ(fixture.rules().filterSettings().activeProfile, "Home");
    // The filter settings did not change, and the list of places alone is not sent to the filter.
    EXPECT_TRUE(fixture.sinceMark().empty());
}

TEST(Places, ALevelForTheActivePlaceSwitchesTheModeAtOnce) {
    struct Case {
        const char* place;
        std::optional<SecurityLevel> level;
        SecurityLevel mode;
        Journal sent;
    };
    // For the active place a level becomes the mode and is sent once. Clearing its level keeps the
    // mode at agent and sends nothing. A level for Office is only stored, because Home is the
    // active place.
    for (const auto& c : {Case{"Home", SecurityLevel::paranoid, SecurityLevel::paranoid, {"link.settings"}},
                          Case{"Home", std::nullopt, SecurityLevel::agent, {}},
                          Case{"Office", SecurityLevel::paranoid, SecurityLevel::agent, {}}}) {
        PlacesFixture fixture;
        fixture.model->setProfileLevel(c.level, c.place);
        const auto& places = fixture.rules().appSettings().profiles;
        // Finds the place by its name member, so the check does not depend on its position.
        const auto place = std::ranges::find(places, std::string(c.place), &ProfileConfig::name);
        EXPECT_EQ(place->securityLevel, c.level) << c.place;
        EXPECT_EQ(fixture.rules().filterSettings().securityLevel, c.mode) << c.place;
        EXPECT_EQ(fixture.sinceMark(), c.sent) << c.place;
    }
}

TEST(Places, NetworksAreTakenAsGivenAndTheCurrentNetworkLookedAtAgain) {
    PlacesFixture fixture;
    // Unlike place names, network names are neither trimmed nor checked for repeats: all three
    // entries stay, in their order.
    fixture.model->setProfileNetworks({" lab ", "lab", "lab"}, "Office");
    EXPECT_EQ(fixture.rules().appSettings().profiles[1].ssids, (std::vector<std::string>{" lab ", "lab", "lab"}));
    // The sole entry is the renewed look at the network: a changed list may match the current
    // network differently, but by itself it sends nothing to the filter.
    EXPECT_EQ(fixture.sinceMark(), Journal{"profiles.networkDidChange"});
}

TEST(Places, AnUnknownPlaceChangesNothing) {
    PlacesFixture fixture;
    const auto before = fixture.rules().appSettings();
    // Attached after the set-up, so it counts only signals from the three calls below.
    QSignalSpy changed(&fixture.model->firewall(), &Firewall::settingsChanged);
    fixture.model->setProfileNetworks({"x"}, "Garage");
    fixture.model->setProfileLevel(SecurityLevel::paranoid, "Garage");
    fixture.model->removeProfile(std::string("Garage"));
    // Compares the settings as a whole, so a place created by accident under the unknown name
    // would show.
    EXPECT_EQ(fixture.rules().appSettings(), before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(fixture.sinceMark().empty());
}

TEST(AppSettingsSwitches, EachSwitchReachesTheServiceThatFollowsIt) {
    ModelFixture fixture;
    auto& model = fixture.make();

    // Each switch is checked twice, once as a stored setting and once in the service that acts on
    // it; storing alone would take effect only at a later start.
    model.setDownloadLogos(true);
    EXPECT_TRUE(fixture.services.rules->appSettings().downloadLogos);
    EXPECT_TRUE(model.logos().enabled());

    model.setReverseLookups(true);
    EXPECT_TRUE(fixture.services.rules->appSettings().reverseLookups);
    EXPECT_TRUE(fixture.services.connections->reverseLookupsEnabled());

    model.finishOnboarding();
    EXPECT_TRUE(fixture.services.rules->appSettings().onboardingDone);

    tolva::GeoResult berlin;
    berlin.coord = {52.52, 13.40};
    berlin.city = "Berlin";
    berlin.country = "DE";
    model.setHome(berlin);
    EXPECT_EQ(fixture.services.rules->appSettings().home, berlin);
    EXPECT_EQ(model.geoResolver().home(), berlin);
    // Only the last entry is compared, as the earlier switches may have written some too.
    // Connections are placed again because their home has moved.
    EXPECT_EQ(fixture.services.journal.back(), "connections.relocate");
}

TEST(AppSettingsSwitches, GeoUpdatesTurnedOnCheckAtOnceAndTurnedOffCheckNothing) {
    ModelFixture fixture;
    auto& model = fixture.make();
    model.setGeoUpdates(false);
    // Runs anything the switch might have queued, so the empty journal means that no check was
    // even scheduled.
    fixture.scheduler.runDue();
    EXPECT_FALSE(fixture.services.rules->appSettings().geoUpdates);
    EXPECT_TRUE(fixture.services.journal.empty());
    model.setGeoUpdates(true);
    fixture.scheduler.runDue();
    EXPECT_EQ(fixture.services.journal, Journal{"geo.check"});
}

TEST(Preferences, ANewOneIsFirstAndRememberedWhenThereIsAMemory) {
    const auto preference = [](const char* text) {
        return tolva::Preference{
            .id = tolva::UUID::random(), .text = text, .summary = "", .ruleIDs = {}, .createdAt = {}};
    };
    // The list works with and without a database, but remembering needs one.
    for (const bool withDatabase : {true, false}) {
        ModelFixture fixture;
        if (withDatabase) fixture.services.database = tolva::testing::inMemoryDatabase();
        auto& model = fixture.make();
        model.addPreference(preference("no trackers"));
        model.addPreference(preference("no ads"));
        ASSERT_EQ(model.preferences().size(), 2u);
        // The list puts the newest first, while the journal below keeps the order of the calls, so
        // the two run in opposite directions.
        EXPECT_EQ(model.preferences().front().text, "no ads");
        fixture.scheduler.runDue();
        const Journal remembered{"memory.remember no trackers", "memory.remember no ads"};
        EXPECT_EQ(fixture.services.journal, withDatabase ? remembered : Journal{});
    }
}

// A model whose rule store writes a database file; `onDisk` reads the rules back through a
// connection of its own.
struct FileModelFixture : ModelFixture {
    // The folder is a member and therefore exists before this body runs, which lets the database
    // be opened inside it and handed over before make().
    FileModelFixture() {
        services.database = RuleStore::Opened::at(file()).database;
        make();
    }
    std::filesystem::path file() const { return folder / "tolva.sqlite"; }
    // The stored rules outside the built-in group, whose rules the store adds by itself.
    std::vector<tolva::Rule> onDisk() const {
        // Opens the file anew for each call, so it sees what was written there and not what the
        // model merely holds in memory.
        auto rules = *tolva::testing::openDatabase(file())->rules();
        std::erase_if(rules, [](const tolva::Rule& rule) { return rule.group == "Built-in"; });
        return rules;
    }
    tolva::testing::TemporaryFolder folder;
};

TEST(ModelServerRule, InstallingTwiceLeavesOneRulePerIdentityAndAsksForTheModelEachTime) {
    FileModelFixture fixture;
    fixture.model->installOllamaRule();
    const auto first = fixture.onDisk();
    // Stops here if the count is wrong, as the later comparisons take these two rules as their
    // reference.
    ASSERT_EQ(first.size(), 2u);
    for (const auto& rule : first) EXPECT_EQ(rule.note, ModelServerRules::assistantNote);

    fixture.model->installOllamaRule();
    const auto second = fixture.onDisk();
    // The second install replaces the first under the same ids: their usage stays with them.
    EXPECT_EQ(idsOf(second), idsOf(first));
    fixture.scheduler.runDue();
    const auto pushes = std::ranges::count_if(fixture.services.journal,
                                              [](const std::string& entry) { return entry.starts_with("link.rules"); });
    // The scheduler ran once after both installs, yet there are two pushes: each install sends its
    // own list and they are not merged.
    EXPECT_EQ(pushes, 2);
    EXPECT_EQ(std::ranges::count(fixture.services.journal, std::string("ai.pull")), 2);

    // The set-up guide's request goes the same way.
    fixture.model->ai().requestModelDownload();
    // A third request through the other entry point still finds the same rules and replaces them
    // under their ids.
    EXPECT_EQ(idsOf(fixture.onDisk()), idsOf(first));
    fixture.scheduler.runDue();
    EXPECT_EQ(std::ranges::count(fixture.services.journal, std::string("ai.pull")), 3);
}

TEST(Preferences, DeletingOneDeletesItsRulesSendsTheListAndForgetsIt) {
    FileModelFixture fixture;
    auto& model = *fixture.model;
    const auto ads = hostRule("ads.example");
    const auto trackers = hostRule("trackers.example");
    const auto kept = hostRule("mail.example");
    // The kept rule belongs to no preference and shows that deletion goes by the listed ids.
    fixture.services.rules->addRules(std::vector{ads, trackers, kept});
    const tolva::Preference blockAds{.id = tolva::UUID::random(),
                                     .text = "no ads",
                                     .summary = "",
                                     .ruleIDs = {ads.id, trackers.id},
                                     .createdAt = {}};
    const tolva::Preference noRules{
        .id = tolva::UUID::random(), .text = "be quiet", .summary = "", .ruleIDs = {}, .createdAt = {}};
    // Added first, so it stands behind blockAds and must move up when that one is deleted.
    model.addPreference(noRules);
    model.addPreference(blockAds);
    fixture.scheduler.runDue();
    // The scheduler has run by now, so the entries for adding the rules and preferences lie before
    // the mark.
    const auto mark = fixture.services.journal.size();

    model.deletePreference(blockAds);
    EXPECT_EQ(idsOf(fixture.onDisk()), std::vector{kept.id});
    ASSERT_EQ(model.preferences().size(), 1u);
    EXPECT_EQ(model.preferences().front().id, noRules.id);
    fixture.scheduler.runDue();
    // Counted after the deletion and including the store's own rules, so it is the length of the
    // shortened list.
    const auto rulesSent = "link.rules " + std::to_string(fixture.services.rules->rules().size());
    // The list goes out before the memory forgets the preference, and both happen once although
    // two rules were deleted.
    EXPECT_EQ(fixture.journalSince(mark), (Journal{rulesSent, "memory.forget " + blockAds.id.uuidString()}));

    // A preference without rules still sends the list again.
    const auto beforeEmpty = fixture.services.journal.size();
    model.deletePreference(noRules);
    fixture.scheduler.runDue();
    EXPECT_TRUE(model.preferences().empty());
    EXPECT_EQ(idsOf(fixture.onDisk()), std::vector{kept.id});
    // No rule was removed this time, so the count and with it the expected entry are the same as
    // before.
    EXPECT_EQ(fixture.journalSince(beforeEmpty), (Journal{rulesSent, "memory.forget " + noRules.id.uuidString()}));
}

}  // namespace
}  // namespace sentora
