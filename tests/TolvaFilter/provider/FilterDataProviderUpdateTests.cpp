/*
 * Pushes rules, settings, shields and a default action to a running provider and checks that each
 * is stored and used for decisions. A push is only queued by its call, so the tests run the work
 * queue before they look at the result. What was stored is read through a separate database
 * connection or from the shield file, and what is in force through decisions and the current
 * settings.
 */
#include <gtest/gtest.h>

#include "provider/ProviderTestSupport.h"

namespace tolva {
namespace {

using testing::decisionFor;
using testing::ruleFor;

struct UpdateTests : testing::ProviderFixture {
    void SetUp() override { ASSERT_FALSE(start()); }

    // Makes every later write of `table` fail, as a full or broken disk would.
    void refuseWrites(const std::string& table) {
        // A trigger is part of the database's schema, so it also binds the provider's own
        // connection, though it is made through another one. It refuses inserts only: deleting
        // rows still works.
        ASSERT_TRUE(openDatabase()->pool().write([&](Connection& connection) {
            return connection.execute("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table +
                                      " BEGIN SELECT RAISE(FAIL, 'the disk is full'); END");
        }));
    }
};

TEST_F(UpdateTests, ARulePushIsStoredAndInForceWithoutRulesForOneConnectionOrProvisionalRules) {
    const auto provisional = ruleFor("answered.example", Action::allow);
    // Takes effect at once, without the work queue, and is not part of the push below, which
    // replaces it.
    FilterDataProviderTestPeer::addProvisionalRule(*provider, provisional);
    ASSERT_EQ(decisionFor(*provider, "answered.example"), Decision::allow(provisional.id));

    const std::vector<Rule> pushed{ruleFor("a.example", Action::deny), ruleFor("b.example", Action::allow),
                                   ruleFor("once.example", Action::deny, Lifetime::once())};
    provider->rulesDidChange(pushed);
    EXPECT_FALSE(log.contains("rules updated")) << "applied before the work queue ran";
    queue.runDue();

    // The count is of the rules received, 3, while only 2 are stored and in force: the rule for
    // one connection is left out of both.
    EXPECT_TRUE(log.contains("filter info: rules updated: 3"));
    EXPECT_EQ(openDatabase()->rules(), (std::vector<Rule>{pushed[0], pushed[1]}));
    EXPECT_EQ(decisionFor(*provider, "a.example"), Decision::deny(pushed[0].id));
    EXPECT_EQ(decisionFor(*provider, "b.example"), Decision::allow(pushed[1].id));
    EXPECT_EQ(decisionFor(*provider, "once.example").kind(), Decision::Kind::ask);
    EXPECT_EQ(decisionFor(*provider, "answered.example").kind(), Decision::Kind::ask);

    // A push is the whole new set, not an addition, so an empty one clears the rules.
    provider->rulesDidChange({});
    queue.runDue();
    EXPECT_TRUE(log.contains("rules updated: 0"));
    EXPECT_EQ(openDatabase()->rules(), std::vector<Rule>{});
    EXPECT_EQ(decisionFor(*provider, "a.example").kind(), Decision::Kind::ask);
}

TEST_F(UpdateTests, ASettingsPushIsStoredAndTheNextDecisionUsesIt) {
    FilterSettings settings;
    settings.killSwitch = true;
    provider->settingsDidChange(settings);
    queue.runDue();
    EXPECT_EQ(provider->currentSettings(), settings);
    EXPECT_EQ(openDatabase()->filterSettings(), settings);
    EXPECT_EQ(decisionFor(*provider, "anything.example"), Decision::deny(RuleEngine::killSwitchRuleID));
}

TEST_F(UpdateTests, TheDefaultActionChangesOnlyThatFieldOfTheSettingsInForceWhenItRuns) {
    FilterSettings settings;
    settings.killSwitch = true;
    settings.promptDeadline = 20;
    // Both arrive before the work queue runs: the settings queued first are not lost.
    provider->settingsDidChange(settings);
    // Must start from the settings in force when it runs. Had it copied them at the time of this
    // call, it would undo the kill switch and the 20-second deadline queued just before.
    provider->defaultActionDidChange(false);
    queue.runDue();
    settings.defaultAllow = false;
    EXPECT_EQ(provider->currentSettings(), settings);
    EXPECT_EQ(openDatabase()->filterSettings(), settings);
}

TEST_F(UpdateTests, AShieldPushReplacesTheFileWholeAndIsCounted) {
    ShieldSet::Lists lists;
    std::vector<std::string> gambling, social;
    for (int i = 0; i < 10; ++i) gambling.push_back("casino" + std::to_string(i) + ".example");
    for (int i = 0; i < 5; ++i) social.push_back("social" + std::to_string(i) + ".example");
    lists[Shield::gambling] = DomainHashSet::fromNames(gambling);
    lists[Shield::socialMedia] = DomainHashSet::fromNames(social);
    // The second part is not counted in the log: 10 gambling and 5 social names make 2 lists and
    // 15 names, without doh.example.
    const ShieldSet shields(std::move(lists), DomainHashSet::fromNames(std::vector<std::string>{"doh.example"}));

    provider->shieldsDidChange(shields);
    queue.runDue();
    EXPECT_TRUE(log.contains("filter info: shields updated: 2 list(s), 15 names"));
    EXPECT_EQ(testing::readBytes(shieldFile()), shields.encode());
    // Only the shields switched on in the settings reach the engine.
    EXPECT_EQ(decisionFor(*provider, "casino3.example").kind(), Decision::Kind::ask);
    FilterSettings settings;
    settings.shields = {Shield::gambling};
    provider->settingsDidChange(settings);
    queue.runDue();
    EXPECT_EQ(decisionFor(*provider, "casino3.example").kind(), Decision::Kind::deny);
    EXPECT_EQ(decisionFor(*provider, "social3.example").kind(), Decision::Kind::ask);

    // An empty set is still written out as an image; the file is not removed.
    provider->shieldsDidChange(ShieldSet{});
    queue.runDue();
    EXPECT_TRUE(log.contains("shields updated: 0 list(s), 0 names"));
    EXPECT_EQ(testing::readBytes(shieldFile()), ShieldSet{}.encode());
    EXPECT_EQ(decisionFor(*provider, "casino3.example").kind(), Decision::Kind::ask);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        // The search text begins with a dot, so the finished shields.fsh does not match it, but a
        // temporary with a dot before that name does.
        EXPECT_EQ(entry.path().filename().string().find(".shields.fsh"), std::string::npos) << "temporary left behind";
    }
}

TEST_F(UpdateTests, AFailureToStoreIsLoggedAndThePushStillTakesEffect) {
    refuseWrites("rules");
    refuseWrites("settings");
    // A file cannot be renamed over a directory, so putting the new shield file in place fails.
    std::filesystem::create_directory(shieldFile());  // the file cannot be replaced

    const auto rule = ruleFor("a.example", Action::deny);
    FilterSettings settings;
    settings.killSwitch = true;
    provider->rulesDidChange({rule});
    provider->settingsDidChange(settings);
    provider->shieldsDidChange(ShieldSet{});
    queue.runDue();

    EXPECT_EQ(log.matching("filter error: persist rules: ").size(), 1u);
    EXPECT_EQ(log.matching("filter error: persist settings: ").size(), 1u);
    EXPECT_EQ(log.matching("filter error: persist shields: ").size(), 1u);
    EXPECT_TRUE(log.contains("rules updated: 1"));
    EXPECT_TRUE(log.contains("shields updated: 0 list(s)"));
    EXPECT_EQ(provider->currentSettings(), settings);
    // Both pushes are in force, but the kill switch decides before the rules, so the denial
    // carries its ID and not that of the pushed rule.
    EXPECT_EQ(decisionFor(*provider, "a.example"), Decision::deny(RuleEngine::killSwitchRuleID));
    EXPECT_EQ(openDatabase()->rules(), std::vector<Rule>{});
}

}  // namespace
}  // namespace tolva
