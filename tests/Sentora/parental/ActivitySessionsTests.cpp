/*
 * Checks that an activity session borrows the rule store's settings and gives them back. A start
 * sets the profile's values and installs its rules, and the old values return on a stop, at a
 * passed end or when another profile starts. The running session is kept in an ini file, so a new
 * ActivitySessions over the same file picks it up. Time comes from the fixture's manual clock, and
 * the do-not-disturb programs go through a BackgroundWork that a test can hold back. The last test
 * drives the same sessions through ActivityProfilesState.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Command.h"
#include "activity/ActivityProfile.h"
#include "parental/ActivityProfilesState.h"
#include "parental/ActivitySessions.h"
#include "parental/ShieldFixture.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

using tolva::ActivityProfile;

// Sessions over a real rule store on a manual clock, stored in an ini file of their own, with a
// focus folder whose programs write what ran into a log.
struct SessionFixture {
    RuleStoreFixture rules;
    tolva::testing::TemporaryFolder folder;
    ImmediateWork immediate;
    // Read when make() builds the sessions, so a test that wants held work must point this
    // elsewhere before it calls make().
    BackgroundWork* background = &immediate;
    // Declared last and so destroyed first, while the clock, the rule store and the folder it uses
    // are still there.
    std::unique_ptr<ActivitySessions> sessions;

    // Starts from values a session visibly changes: schoolwork turns on both the prompts and the
    // autopilot, which are off here, and replaces the named profile. A restore that did nothing
    // would therefore show.
    SessionFixture() {
        rules.make();
        auto filter = rules.store->filterSettings();
        filter.activeProfile = "Office";
        filter.promptsEnabled = false;
        filter.defaultAllow = true;
        rules.store->applyFilterSettings(filter);
        auto app = rules.store->appSettings();
        app.autopilot = false;
        rules.store->applyAppSettings(app);
    }
    // Opens the same file anew on each call. QSettings objects on one file within a process share
    // their contents, so a test sees what the sessions wrote and can plant a value before they
    // start.
    std::shared_ptr<QSettings> defaults() const {
        return std::make_shared<QSettings>(QString::fromStdString((folder / "sessions.ini").string()),
                                           QSettings::IniFormat);
    }
    // Also plays the restart of the program: the old object goes without a stop() and the new one
    // finds only what was stored. References returned by an earlier call are dead afterwards.
    ActivitySessions& make() {
        sessions.reset();  // the earlier one lets go of its settings first
        sessions = std::make_unique<ActivitySessions>(
            rules.clock, ActivitySessions::Setup{.rules = rules.store.get(),
                                                 .defaults = defaults(),
                                                 .focusFolder = folder / "focus",
                                                 .runProgram =
                                                     [](const std::filesystem::path& program) {
                                                         (void)tolva::platform::runCommand({program.string()});
                                                     },
                                                 .background = background});
        return *sessions;
    }
    // Each script appends its own name to the log, so the log shows which programs ran and in what
    // order. The names contain spaces, hence the quotes, and the owner's execute permission is
    // needed to run them.
    void writeFocusPrograms() {
        std::filesystem::create_directories(folder / "focus");
        for (const auto* name : {ActivitySessions::focusOn, ActivitySessions::focusOff}) {
            const auto file = folder / "focus" / name;
            std::ofstream(file) << "#!/bin/sh\necho \"" << name << "\" >> '" << (folder / "ran.log").string() << "'\n";
            std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        }
    }
    // A log that was never written cannot be opened and reads as an empty text, so "" means that
    // no program ran.
    std::string ran() const {
        std::ifstream log(folder / "ran.log");
        return {std::istreambuf_iterator<char>(log), {}};
    }
    std::size_t rulesOf(ActivityProfile profile) const {
        const auto key = tolva::key(profile);
        return static_cast<std::size_t>(
            std::ranges::count_if(rules.store->rules(), [&](const tolva::Rule& rule) { return rule.profile == key; }));
    }
    // Expects exactly the values the constructor set. Change the two together.
    void expectRestored() const {
        const auto& filter = rules.store->filterSettings();
        EXPECT_EQ(filter.activeProfile, std::optional<std::string>("Office"));
        EXPECT_FALSE(filter.promptsEnabled);
        EXPECT_TRUE(filter.defaultAllow);
        EXPECT_FALSE(rules.store->appSettings().autopilot);
    }
};

TEST(ActivitySessions, AStartSetsTheProfileAndItsStopPutsTheFourValuesBack) {
    SessionFixture f;
    auto& sessions = f.make();
    sessions.start(ActivityProfile::schoolwork, f.rules.clock.now().addingSeconds(3600));
    ASSERT_TRUE(sessions.isActive());
    EXPECT_EQ(f.rules.store->filterSettings().activeProfile, std::optional<std::string>("activity.schoolwork"));
    EXPECT_TRUE(f.rules.store->filterSettings().promptsEnabled);
    EXPECT_TRUE(f.rules.store->appSettings().autopilot);
    // Compared with the number the profile itself yields, so a missing rule and a doubled one both
    // fail.
    const auto installed = f.rulesOf(ActivityProfile::schoolwork);
    EXPECT_EQ(installed, tolva::rules(ActivityProfile::schoolwork, {}).size());

    sessions.stop();
    EXPECT_FALSE(sessions.isActive());
    f.expectRestored();
    // The profile's rules stay, inert outside their profile, for the next session.
    EXPECT_EQ(f.rulesOf(ActivityProfile::schoolwork), installed);
    // If the stored session stayed behind, the next start of the program would take it up again
    // although it was stopped.
    EXPECT_FALSE(f.defaults()->contains(ActivitySessions::storedKey));
}

TEST(ActivitySessions, PrivateShoppingLeavesTheAutopilotAndThePromptsAsTheyAre) {
    SessionFixture f;
    auto& sessions = f.make();
    // No end is given, so the session runs until it is stopped. Only the active profile changes.
    // Prompts and autopilot keep the fixture's off, where schoolwork turns both on.
    sessions.start(ActivityProfile::privateShopping, std::nullopt);
    EXPECT_EQ(f.rules.store->filterSettings().activeProfile, std::optional<std::string>("activity.privateShopping"));
    EXPECT_FALSE(f.rules.store->filterSettings().promptsEnabled);
    EXPECT_FALSE(f.rules.store->appSettings().autopilot);
}

TEST(ActivitySessions, StartingTheSameProfileAgainKeepsItsRulesAsTheyWere) {
    SessionFixture f;
    auto& sessions = f.make();
    sessions.start(ActivityProfile::focus, std::nullopt);
    // Ids rather than a count: rules removed and installed afresh would give the same number. The
    // minute between the two sessions gives a new installation a different time as well.
    const auto before = idsOf(f.rules.store->rules());
    sessions.stop();
    f.rules.clock.advance(60);
    sessions.start(ActivityProfile::focus, std::nullopt);
    EXPECT_EQ(idsOf(f.rules.store->rules()), before);
    // Another profile while one runs ends the first: its values come back before the second starts.
    sessions.start(ActivityProfile::work, std::nullopt);
    // Had the second start saved the values it found without ending the first session, this stop
    // would bring back the focus profile and not Office.
    sessions.stop();
    f.expectRestored();
}

TEST(ActivitySessions, ASessionOutlivesARestartAndEndsOnceItsEndHasPassed) {
    SessionFixture f;
    f.make().start(ActivityProfile::work, f.rules.clock.now().addingSeconds(3600));
    auto& restarted = f.make();
    ASSERT_TRUE(restarted.isActive());
    EXPECT_EQ(restarted.session()->profile, ActivityProfile::work);
    // The session is already active from the stored value. Resuming is what sets the regular looks
    // at the clock going.
    restarted.resume();
    // 10 s short of the end at 3600 s. The next step reaches 3620 s, and with a look every 20 s at
    // least one falls at or after the end.
    f.rules.clock.advance(3590);
    EXPECT_TRUE(restarted.isActive());
    f.rules.clock.advance(30);  // the next look, every 20 s, finds the end passed
    EXPECT_FALSE(restarted.isActive());
    f.expectRestored();

    // An end that passed while the program was closed ends the session at the first look.
    f.make().start(ActivityProfile::schoolwork, f.rules.clock.now().addingSeconds(60));
    // Destroyed and not stopped, so the stored session survives with an end that the 7200 s then
    // leave far behind.
    f.sessions.reset();
    f.rules.clock.advance(7200);
    auto& late = f.make();
    late.resume();
    // Runs what is due without moving the clock, so the passed end has to be found immediately and
    // not at a look 20 s later.
    f.rules.clock.runDue();
    EXPECT_FALSE(late.isActive());
    f.expectRestored();
}

TEST(ActivitySessions, AStoredSessionThatDoesNotReadIsKeptAside) {
    SessionFixture f;
    // Broken in two ways: the closing brace is missing, and the profile is not one the program
    // has.
    f.defaults()->setValue(ActivitySessions::storedKey, QByteArray("{\"profile\": \"gardening\""));
    auto& sessions = f.make();
    EXPECT_FALSE(sessions.isActive());
    sessions.start(ActivityProfile::focus, std::nullopt);
    // A full start and stop writes and clears the normal key. The text set aside must come through
    // both unchanged.
    sessions.stop();
    EXPECT_EQ(f.defaults()->value(ActivitySessions::unreadableKey).toByteArray(),
              QByteArray("{\"profile\": \"gardening\""));
}

TEST(ActivitySessions, FocusAndWorkRunTheDoNotDisturbProgramsAwayFromTheGuiThread) {
    SessionFixture f;
    // Holds each piece of work until runAll(), so the test can look at the state between the
    // request and the run.
    HeldWork held;
    f.background = &held;
    auto& sessions = f.make();
    f.writeFocusPrograms();
    sessions.refreshFocusShortcuts();
    EXPECT_FALSE(sessions.focusShortcutsReady());  // the look runs as background work
    held.runAll();
    ASSERT_TRUE(sessions.focusShortcutsReady());

    sessions.start(ActivityProfile::schoolwork, std::nullopt);
    sessions.stop();
    EXPECT_TRUE(held.held.empty());  // schoolwork leaves do-not-disturb alone
    sessions.start(ActivityProfile::focus, std::nullopt);
    // The start has returned and its program has not run yet: it was only queued.
    EXPECT_EQ(f.ran(), "");
    held.runAll();
    EXPECT_EQ(f.ran(), "Vigila Focus On\n");
    sessions.stop();
    held.runAll();
    EXPECT_EQ(f.ran(), "Vigila Focus On\nVigila Focus Off\n");

    // A program that is gone, or no longer runnable, takes the readiness back.
    std::filesystem::remove(f.folder / "focus" / ActivitySessions::focusOff);
    sessions.refreshFocusShortcuts();
    held.runAll();
    EXPECT_FALSE(sessions.focusShortcutsReady());
}

TEST(ActivitySessions, AnOffRunsOnlyAfterAnOn) {
    SessionFixture f;
    auto& sessions = f.make();
    // The focus folder does not exist yet, so nothing is ready and the start that follows runs no
    // program. Work is immediate here, so each look is finished when the call returns.
    sessions.refreshFocusShortcuts();
    sessions.start(ActivityProfile::focus, std::nullopt);
    // They appear during the session: the end does not run an off that had no on.
    f.writeFocusPrograms();
    sessions.refreshFocusShortcuts();
    sessions.stop();
    EXPECT_EQ(f.ran(), "");
}

TEST(ActivityProfilesState, ATapAsksForHowLongUnlessItIsTheRunningProfile) {
    SessionFixture f;
    auto& sessions = f.make();
    ActivityProfilesState view;
    view.setActivity(&sessions);
    view.setScheduler(&f.rules.clock);
    // The answer says whether to ask for a duration. It is false for an unknown name, and also for
    // the running profile, which the tap stops.
    EXPECT_TRUE(view.tap("focus"));
    EXPECT_FALSE(view.tap("gardening"));
    EXPECT_EQ(view.dialogTitle("work"), "Start Work & internship");
    EXPECT_EQ(view.dialogTitle(""), "");

    // Zero seconds means no end, which the line in the view spells out. The 7200 further down
    // becomes an end two hours after the clock's now.
    view.startFor("focus", 0);
    EXPECT_EQ(view.session().value("endLine").toString(), "On until you stop it");
    // Asking is not starting: the focus session goes on until a duration is chosen.
    EXPECT_TRUE(view.tap("work"));  // another profile: the dialog again
    EXPECT_TRUE(sessions.isActive());
    EXPECT_FALSE(view.tap("focus"));  // the running one stops at once
    EXPECT_FALSE(sessions.isActive());

    view.startFor("schoolwork", 7200);
    ASSERT_TRUE(sessions.session()->end.has_value());
    EXPECT_EQ(sessions.session()->end->secondsSince1970, f.rules.clock.now().secondsSince1970 + 7200);
    const auto tiles = view.profiles();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[0].toMap().value("profile").toString(), "schoolwork");
    EXPECT_TRUE(tiles[0].toMap().value("selected").toBool());
    EXPECT_FALSE(tiles[1].toMap().value("selected").toBool());
    EXPECT_TRUE(view.hintShown());
}

}  // namespace
}  // namespace sentora
