/*
 * Checks the pickers that change the protection mode, the security level and the active place. The
 * first tests call SettingsPickers on a RuleStore with an in-memory database and compare three
 * things: the store's values, the stored records and the number of "link.settings" entries a fake
 * extension client writes to a journal. The last test works one layer up, on PickerState, where
 * choices are plain index numbers and changes arrive as a signal.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "database/TolvaDatabase.h"
#include "mainwindow/PickerState.h"
#include "mainwindow/SettingsPickers.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualScheduler.h"
#include "support/FakeServices.h"
#include "support/Fakes.h"
#include "support/ModelFixture.h"
#include "support/PageServices.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

// The order of the members matters, because they are initialised from top to bottom: the store
// needs the database and the clock, the client needs the journal, and the pickers need both the
// store and the client.
struct Pickers {
    ManualScheduler clock;
    std::shared_ptr<tolva::TolvaDatabase> database = tolva::testing::inMemoryDatabase();
    RuleStore rules{RuleStore::Opened{database, std::nullopt}, RuleStore::Machine{}, clock, {}};
    Journal journal;
    FakeExtensionClient client{journal};
    // The lambda runs as part of the initialisation, so the client is attached to the store before
    // any test can apply a choice. Without that step no send would reach the journal.
    SettingsPickers pickers = [this] {
        rules.setExtensionClient(&client);
        return SettingsPickers{rules};
    }();

    std::size_t sends() const { return static_cast<std::size_t>(std::ranges::count(journal, "link.settings")); }
    // Reads the record from the database, not from the store's memory. The result is dereferenced
    // unchecked, so call it only after filter settings have been written.
    tolva::FilterSettings stored() const { return *database->filterSettings(); }
    AppSettings storedApp() const { return database->value<AppSettings>(AppSettings::storageKey)->value(); }
};

TEST(ModeChoice, DerivedFromThreeFlags) {
    // With prompts on, autopilot decides and the default action makes no difference to the alert
    // mode. With prompts off, the default action decides: {false, true, true} is still silent
    // allow, although autopilot is set.
    struct Case {
        bool prompts, defaultAllow, autopilot;
        ModeChoice shown;
    };
    const Case cases[] = {
        {true, true, false, ModeChoice::alert},        {true, false, false, ModeChoice::alert},
        {true, false, true, ModeChoice::autopilot},    {false, true, true, ModeChoice::silentAllow},
        {false, true, false, ModeChoice::silentAllow}, {false, false, true, ModeChoice::silentDeny},
    };
    for (const auto& c : cases) {
        tolva::FilterSettings filter;
        filter.promptsEnabled = c.prompts;
        filter.defaultAllow = c.defaultAllow;
        AppSettings app;
        app.autopilot = c.autopilot;
        EXPECT_EQ(currentChoice(filter, app), c.shown);
    }
    EXPECT_EQ(title(ModeChoice::silentAllow), "Silent \u2013 allow");
}

TEST(SettingsPickers, EachModeWritesBothRecordsAndSendsOnce) {
    // The autopilot flag starts as the opposite of what each row expects, so a mode that left it
    // unwritten would fail.
    struct Case {
        ModeChoice choice;
        bool startDefaultAllow, startAutopilot;
        bool prompts, defaultAllow, autopilot;
    };
    const Case cases[] = {
        {ModeChoice::alert, false, true, true, false, false},
        {ModeChoice::autopilot, false, false, true, false, true},
        {ModeChoice::silentAllow, false, true, false, true, false},
        {ModeChoice::silentDeny, true, true, false, false, false},
    };
    for (const auto& c : cases) {
        Pickers p;
        auto filter = p.rules.filterSettings();
        filter.defaultAllow = c.startDefaultAllow;
        // A marker in a field no mode owns, to show that the rest of the record is carried over.
        filter.activeProfile = "Office";
        p.rules.setFilterSettings(filter);
        auto app = p.rules.appSettings();
        app.autopilot = c.startAutopilot;
        p.rules.setAppSettings(app);

        p.pickers.applyMode(c.choice);
        EXPECT_EQ(p.rules.filterSettings().promptsEnabled, c.prompts);
        EXPECT_EQ(p.rules.filterSettings().defaultAllow, c.defaultAllow);
        EXPECT_EQ(p.rules.appSettings().autopilot, c.autopilot);
        EXPECT_EQ(p.rules.filterSettings().activeProfile, "Office") << "no other field changes";
        EXPECT_EQ(currentChoice(p.rules.filterSettings(), p.rules.appSettings()), c.choice);
        EXPECT_EQ(p.stored(), p.rules.filterSettings());
        EXPECT_EQ(p.storedApp().autopilot, c.autopilot);
        // The mode touches two records but sends once. The writes that prepare the row go straight
        // to the store and add no send.
        EXPECT_EQ(p.sends(), 1u);
    }
}

TEST(SettingsPickers, SameModeOrLevelStoresAndSendsAgain) {
    Pickers p;
    p.pickers.applyMode(ModeChoice::alert);
    // Modes and levels are not compared with the current value first, so three calls give three
    // sends. Switching to the place already active behaves differently, as a later test shows.
    p.pickers.applyMode(ModeChoice::alert);
    p.pickers.applyLevel(tolva::SecurityLevel::home);
    EXPECT_EQ(p.sends(), 3u);
}

TEST(SettingsPickers, LevelLeavesThePlaceAlone) {
    Pickers p;
    auto app = p.rules.appSettings();
    // The place's own level, agent, differs from the level applied below, so a write that went
    // into the place's record would be seen.
    app.profiles = {{"Office", {}, tolva::SecurityLevel::agent}};
    p.rules.setAppSettings(app);
    p.pickers.switchProfile("Office");

    p.pickers.applyLevel(tolva::SecurityLevel::paranoid);
    EXPECT_EQ(p.rules.filterSettings().securityLevel, tolva::SecurityLevel::paranoid);
    EXPECT_EQ(p.rules.filterSettings().activeProfile, "Office");
    EXPECT_EQ(p.rules.appSettings().profiles[0].securityLevel, tolva::SecurityLevel::agent);
    EXPECT_EQ(p.stored().securityLevel, tolva::SecurityLevel::paranoid);
}

TEST(SettingsPickers, ProfileSwitches) {
    Pickers p;
    auto app = p.rules.appSettings();
    // One place brings a level and the other has none, which covers both paths of a switch.
    app.profiles = {{"Office", {}, tolva::SecurityLevel::agent}, {"Café", {}, std::nullopt}};
    p.rules.setAppSettings(app);

    p.pickers.switchProfile(std::nullopt);
    EXPECT_EQ(p.sends(), 0u) << "no place to no place does nothing";

    p.pickers.switchProfile("Office");
    EXPECT_EQ(p.rules.filterSettings().securityLevel, tolva::SecurityLevel::agent);
    EXPECT_EQ(p.stored().activeProfile, "Office");

    p.pickers.switchProfile("Office");
    EXPECT_EQ(p.sends(), 1u) << "the active place again stores and sends nothing";

    // Moves the level away from what Office brought, so the next switches show whether the level
    // is kept. Neither going to Café nor leaving it for no place may change home.
    p.pickers.applyLevel(tolva::SecurityLevel::home);
    p.pickers.switchProfile("Café");
    EXPECT_EQ(p.rules.filterSettings().activeProfile, "Café");
    EXPECT_EQ(p.rules.filterSettings().securityLevel, tolva::SecurityLevel::home) << "a place without a level";

    p.pickers.switchProfile(std::nullopt);
    EXPECT_EQ(p.rules.filterSettings().activeProfile, std::nullopt);
    EXPECT_EQ(p.rules.filterSettings().securityLevel, tolva::SecurityLevel::home);
    EXPECT_EQ(profileTitle(p.rules.filterSettings()), "No profile");
}

TEST(SettingsPickers, WithoutADatabaseStillSends) {
    Journal journal;
    FakeExtensionClient client{journal};
    ManualScheduler clock;
    // An empty Opened means there is no database behind the store. The level must still change in
    // memory and reach the client.
    RuleStore rules{RuleStore::Opened{}, RuleStore::Machine{}, clock, {}};
    rules.setExtensionClient(&client);
    SettingsPickers(rules).applyLevel(tolva::SecurityLevel::coffeeShop);
    EXPECT_EQ(rules.filterSettings().securityLevel, tolva::SecurityLevel::coffeeShop);
    EXPECT_EQ(journal, Journal{"link.settings"});
}

TEST(PickerState, EntriesFollowTheStoreAndChoicesCommit) {
    ModelFixture fixture;
    auto& model = fixture.make();
    auto app = model.rules().appSettings();
    app.profiles = {{"Home office", {}, tolva::SecurityLevel::paranoid}, {"Café", {}, std::nullopt}};
    model.rules().setAppSettings(app);
    auto filter = model.rules().filterSettings();
    // Names a place that is not in the list above, so the entry index and the title must part
    // ways: -1 for the index, the stored name for the title.
    filter.activeProfile = "Gone";
    model.rules().setFilterSettings(filter);
    PickerState pickers;
    giveServices(pickers, model);
    QSignalSpy changes(&pickers, &PickerState::settingsChanged);

    EXPECT_TRUE(pickers.hasProfiles());
    EXPECT_EQ(pickers.profileEntries(), (QStringList{"No profile", "Home office", "Café"}));
    EXPECT_EQ(pickers.profile(), -1) << "a place no longer listed is no entry";
    EXPECT_EQ(pickers.profileTitle(), "Gone") << "but still the title";

    // Entry 0 is "No profile", so places start at 1 and this picks "Home office".
    pickers.chooseProfile(1);
    EXPECT_EQ(pickers.profile(), 1);
    EXPECT_EQ(pickers.level(), static_cast<int>(tolva::SecurityLevel::paranoid)) << "the place brings its mode";
    pickers.chooseMode(static_cast<int>(ModeChoice::silentDeny));
    EXPECT_EQ(pickers.mode(), static_cast<int>(ModeChoice::silentDeny));
    EXPECT_EQ(pickers.modeTitles().size(), 4);
    // One signal for each choice, even though the place changes its name and the level together.
    EXPECT_EQ(changes.count(), 2);

    // Written past the picker, straight to the store, to show that it follows the store and not
    // just its own choices.
    auto elsewhere = model.rules().filterSettings();
    elsewhere.securityLevel = tolva::SecurityLevel::agent;
    model.rules().setFilterSettings(elsewhere);
    EXPECT_EQ(pickers.level(), static_cast<int>(tolva::SecurityLevel::agent));
    auto places = model.rules().appSettings();
    places.profiles.clear();
    model.rules().setAppSettings(places);
    EXPECT_FALSE(pickers.hasProfiles());
    EXPECT_EQ(changes.count(), 4) << "changes made elsewhere reach every picker";
    // Entry 0 stays valid with no places left. It leaves "Home office", which was still active,
    // and so gives the fifth signal.
    pickers.chooseProfile(0);
    EXPECT_EQ(changes.count(), 5);

    // Remembers the journal's length, so only entries written by the three calls below are
    // compared.
    const auto mark = fixture.services.journal.size();
    pickers.chooseLevel(99);
    // Out of range even for the longer list at the start of the test, whose entries ran from 0 to
    // 2.
    pickers.chooseProfile(3);
    pickers.chooseMode(-1);
    EXPECT_EQ(fixture.journalSince(mark), Journal{}) << "entries out of range change nothing";
    EXPECT_EQ(changes.count(), 5);
}

}  // namespace
}  // namespace sentora
