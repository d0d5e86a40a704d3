/*
 * Starts the provider on differing contents of the shared folder and checks which state is then in
 * force, whether it counts as healthy and what is left on disk. Each test lays out its files
 * first, because start() is what loads them, and then looks at decisions, settings, log lines and
 * the reopened database. With default settings a host that nothing matches is asked about, so an
 * "ask" shows that no rule or shield applied, while a "deny" shows that one did.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "provider/ProviderTestSupport.h"
#include "provider/StoredStance.h"

namespace tolva {
namespace {

using testing::decisionFor;
using testing::ProviderFixture;
using testing::ruleFor;

// A set with one filled list and an empty second part; its encode() gives the bytes of a shield
// file.
ShieldSet gamblingShield(std::vector<std::string> names) {
    ShieldSet::Lists lists;
    lists[Shield::gambling] = DomainHashSet::fromNames(names);
    return ShieldSet(std::move(lists), {});
}

// Default settings apart from the shields switched on. A list in the shield file has no effect
// until the settings name it, so a test of that file has to store these as well.
FilterSettings withShields(std::vector<Shield> shields) {
    FilterSettings settings;
    settings.shields = std::move(shields);
    return settings;
}

using StartTests = ProviderFixture;

TEST_F(StartTests, WithNoDatabaseCreatesItAndStartsHealthyWithNothingLoaded) {
    EXPECT_FALSE(start());
    EXPECT_TRUE(std::filesystem::exists(databaseFile()));
    EXPECT_TRUE(provider->isHealthy());
    EXPECT_EQ(provider->currentSettings(), FilterSettings{});
    EXPECT_TRUE(log.contains("filter info: loaded 0 rules"));
    EXPECT_FALSE(log.contains("failed"));
    EXPECT_TRUE(source.settingsApplied());
    EXPECT_EQ(decisionFor(*provider, "casino.example").kind(), Decision::Kind::ask);
}

TEST_F(StartTests, AStoredStanceThatCannotBeReadIsSaidAndTheDefaultsHold) {
    // The broken database is what makes the start turn to the stance file. That file is valid JSON
    // but lacks enforcing and defaultAllow, and it is refused as a whole: its killSwitch of true
    // is not taken over.
    testing::writeText(databaseFile(), "not a database");
    testing::writeText(folder.path() / StoredStance::fileName, R"({"killSwitch": true})");
    EXPECT_FALSE(start());
    EXPECT_EQ(provider->currentSettings().killSwitch, false);
    EXPECT_EQ(log.matching("stance.json cannot be read: the defaults hold").size(), 1u);
}

// The shared folder is the product group's to write: what a member puts there in place of the
// filter's files, a link (to a file root may read and they may not) or a FIFO (which would hold
// the start), is not read.
TEST_F(StartTests, OnlyPlainFilesInTheSharedFolderAreRead) {
    const auto elsewhere = folder.path() / "elsewhere";
    std::filesystem::create_directory(elsewhere);
    // Both targets are valid and would show if they were followed: the stance turns the kill
    // switch on and the shield file denies casino.example, which the stored settings below switch
    // on.
    ASSERT_TRUE((StoredStance{.enforcing = true, .defaultAllow = false, .killSwitch = true}.write(
        elsewhere / "stance.json", 0600)));
    testing::writeBytes(elsewhere / "shields.fsh", gamblingShield({"casino.example"}).encode());
    {
        auto db = openDatabase();
        ASSERT_TRUE(db->saveFilterSettings(withShields({Shield::gambling})));
    }
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&, const std::filesystem::path&)> plant;
    };
    const Case cases[] = {
        {"links", [](const auto& file, const auto& target) { std::filesystem::create_symlink(target, file); }},
        {"FIFOs", [](const auto& file, const auto&) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
    };
    for (const auto& [name, plant] : cases) {
        SCOPED_TRACE(name);
        // remove() takes away a link itself and not its target, so the files in the other folder
        // survive each round. It is no error if there is nothing to remove.
        for (const auto* file : {"stance.json", "shields.fsh"}) std::filesystem::remove(folder.path() / file);
        plant(folder.path() / "stance.json", elsewhere / "stance.json");
        plant(folder.path() / "shields.fsh", elsewhere / "shields.fsh");
        EXPECT_FALSE(start());
        EXPECT_EQ(decisionFor(*provider, "casino.example").kind(), Decision::Kind::ask) << "no shield was read";
        stop();
        // Cleared so that the next start() begins as if nothing had been stopped.
        stopped = false;
    }
    // A database that cannot be read: the stance file is consulted, and not followed either.
    testing::writeText(databaseFile(), "not a database");
    std::filesystem::remove(folder.path() / "stance.json");
    std::filesystem::create_symlink(elsewhere / "stance.json", folder.path() / "stance.json");
    EXPECT_FALSE(start());
    // The linked stance has the kill switch on, so false here means that the link was not
    // followed.
    EXPECT_FALSE(provider->currentSettings().killSwitch);
    EXPECT_TRUE(log.contains("stance.json cannot be read: the defaults hold"));
}

// The database removed (say, by hand, after it broke): the stance the user set outlives it.
TEST_F(StartTests, ADatabaseThatIsGoneIsMadeAgainWithTheStoredStance) {
    const StoredStance stance{.enforcing = true, .defaultAllow = false, .killSwitch = true};
    ASSERT_TRUE(stance.write(folder.path() / StoredStance::fileName, 0600));
    // No database file exists at this point, only the stance. Unlike a broken database, which is
    // left as it is and makes the start unhealthy, a missing one is created, and the stance is
    // written into its settings.
    EXPECT_FALSE(start());
    EXPECT_TRUE(provider->isHealthy());
    EXPECT_EQ(StoredStance::of(provider->currentSettings()), stance);
    const auto stored = openDatabase()->filterSettings();
    ASSERT_TRUE(stored) << stored.error().message;
    EXPECT_EQ(StoredStance::of(*stored), stance) << "the application reads what is in force";
    EXPECT_EQ(StoredStance::read(folder.path() / StoredStance::fileName), stance);
}

TEST_F(StartTests, LoadsTheStoredRulesSettingsAndShieldsAndExpiresRulesOfAnEarlierBoot) {
    const auto kept = ruleFor("blocked.example", Action::deny);
    {
        // The inner scope closes this connection before the provider opens the same database.
        auto db = openDatabase();
        ASSERT_TRUE(db->saveRule(kept));
        ASSERT_TRUE(db->saveRule(ruleFor("restart.example", Action::deny, Lifetime::untilRestart())));
        ASSERT_TRUE(db->saveFilterSettings(withShields({Shield::gambling})));
    }
    testing::writeBytes(shieldFile(), gamblingShield({"casino.example"}).encode());

    EXPECT_FALSE(start());
    EXPECT_TRUE(provider->isHealthy());
    // Two rules were stored; the one that lasts until a restart is dropped and is not in the
    // count.
    EXPECT_TRUE(log.contains("loaded 1 rules"));
    EXPECT_EQ(decisionFor(*provider, "blocked.example"), Decision::deny(kept.id));
    EXPECT_EQ(decisionFor(*provider, "restart.example").kind(), Decision::Kind::ask);
    EXPECT_EQ(decisionFor(*provider, "casino.example").kind(), Decision::Kind::deny);
}

TEST_F(StartTests, AShieldFileThatIsNoShieldImageGivesNoShieldsAndAHealthyStart) {
    {
        auto db = openDatabase();
        ASSERT_TRUE(db->saveFilterSettings(withShields({Shield::gambling})));
    }
    // Only the first byte is changed, so the rest of the image is sound and that byte alone must
    // get it refused. Unlike a database that cannot be opened, this leaves the provider healthy.
    auto image = gamblingShield({"casino.example"}).encode();
    image[0] = 'X';  // a wrong magic
    testing::writeBytes(shieldFile(), image);
    EXPECT_FALSE(start());
    EXPECT_TRUE(provider->isHealthy());
    EXPECT_TRUE(log.contains("loaded 0 rules"));
    EXPECT_EQ(decisionFor(*provider, "casino.example").kind(), Decision::Kind::ask);
}

TEST_F(StartTests, WithADatabaseThatCannotBeOpenedStartsUnhealthyAllowingWithoutPrompts) {
    const std::string garbage = "this is not a database, and it must be left alone\n";
    struct Case {
        std::string name;
        FilterDataProvider::DatabaseLocation location;
    };
    const Case cases[] = {
        {"a file that is no database",
         [this] { return std::expected<std::filesystem::path, DatabaseError>(databaseFile()); }},
        {"no location",
         [] {
             return std::expected<std::filesystem::path, DatabaseError>(
                 std::unexpected(DatabaseError::file(std::make_error_code(std::errc::permission_denied), "no folder")));
         }},
    };
    for (const auto& [name, location] : cases) {
        SCOPED_TRACE(name);
        // Written again for each round, so the case without a location also has a file that must
        // stay byte for byte the same.
        testing::writeText(databaseFile(), garbage);
        // Captures the lines of this round alone; otherwise the count of failures would add up
        // over the cases.
        testing::LogCapture lines;
        auto environment = this->environment();
        environment.databaseLocation = location;
        // A failed load is not a failed start: the completion gets no error, and the trouble shows
        // in isHealthy() and the log.
        EXPECT_FALSE(start(std::move(environment)));
        EXPECT_FALSE(provider->isHealthy());
        EXPECT_EQ(lines.matching("rule load failed").size(), 1u);
        EXPECT_FALSE(lines.contains("loaded"));
        const auto settings = provider->currentSettings();
        // These are not the plain defaults, under which an unmatched host is asked about: without
        // its rules the provider lets flows through and raises no prompts.
        EXPECT_TRUE(settings.defaultAllow);
        EXPECT_FALSE(settings.promptsEnabled);
        EXPECT_FALSE(lines.contains("stance")) << "none was kept";

        // Pushes still decide, but nothing reaches the database.
        const auto rule = ruleFor("blocked.example", Action::deny);
        provider->rulesDidChange({rule});
        queue.runDue();
        EXPECT_EQ(decisionFor(*provider, "blocked.example"), Decision::deny(rule.id));
        EXPECT_FALSE(provider->isHealthy());
        EXPECT_EQ(testing::readBytes(databaseFile()), testing::bytes(garbage));
        stop();
        stopped = false;
    }
}

TEST_F(StartTests, StoredSettingsThatCannotBeReadKeepTheRulesAndTheStoredTextButReportUnhealthy) {
    const auto rule = ruleFor("blocked.example", Action::deny);
    // Well-formed JSON whose defaultAllow is a string instead of a boolean, so it is the decoding
    // that fails.
    const std::string unreadable = R"({"defaultAllow": "perhaps"})";
    {
        auto db = openDatabase();
        ASSERT_TRUE(db->saveRule(rule));
        // Inserted as raw SQL because saveFilterSettings takes a FilterSettings, which cannot hold
        // such a value.
        ASSERT_TRUE(db->pool().write([&](Connection& connection) {
            return connection.execute("INSERT INTO settings (key, value) VALUES ('filterSettings', '" + unreadable +
                                      "')");
        }));
    }
    EXPECT_FALSE(start());
    EXPECT_FALSE(provider->isHealthy());
    EXPECT_EQ(log.matching("filter error: settings load failed").size(), 1u);
    EXPECT_TRUE(log.contains("loaded 1 rules"));
    // Only the settings fall back to their defaults; the rules load separately and still decide.
    EXPECT_EQ(provider->currentSettings(), FilterSettings{});
    EXPECT_EQ(decisionFor(*provider, "blocked.example"), Decision::deny(rule.id));

    // The stored text stays until the application sends settings of its own.
    provider->rulesDidChange({rule});
    queue.runDue();
    // Storing the rules must not write the default settings over the unreadable text, so reading
    // it still fails here. The settings push below is what replaces it.
    EXPECT_FALSE(openDatabase()->filterSettings());
    FilterSettings pushed;
    pushed.killSwitch = true;
    provider->settingsDidChange(pushed);
    queue.runDue();
    EXPECT_EQ(openDatabase()->filterSettings(), pushed);
    EXPECT_FALSE(provider->isHealthy()) << "health is not regained in the same run";
}

TEST_F(StartTests, AFailureOfTheSourceGoesToTheCompletionWithTheLoadedStateInForce) {
    // Set before the start, as the source is given its settings during it. Rules and settings load
    // all the same, and health speaks of the stored state, not of the source, so the provider is
    // healthy although start() returns an error.
    source.failApplyingSettings("cannot install the queue");
    const auto error = start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "cannot install the queue");
    EXPECT_TRUE(log.contains("filter error: apply settings: cannot install the queue"));
    EXPECT_TRUE(provider->isHealthy());
    EXPECT_TRUE(log.contains("loaded 0 rules"));
}

}  // namespace
}  // namespace tolva
