/*
 * Checks how the rule ID attached to a flow is turned into the text, symbol and mascot that
 * explain it. A table covers the IDs that are fixed in the code, looked up with no stored rules,
 * under security levels that may or may not change the answer. A separate test passes a list of
 * stored rules and expects the text to be built from the rule found by its ID. The last test turns
 * an explanation into a badge.
 */
#include <gtest/gtest.h>

#include "rules/BlockReasons.h"
#include "rules/BuiltInRuleIDs.h"
#include "security/SecurityPolicy.h"
#include "shields/Shield.h"
#include "support/CaseName.h"

namespace sentora {
namespace {

using Explanation = BlockReasons::Explanation;
using Reason = tolva::SecurityPolicy::Reason;
using tolva::SecurityLevel;

// The random ID lets several of these rules stand in one list and still be found separately. The
// app has a path and no signing identity, so its displayed name has to come from the path:
// "/usr/bin/curl" shows as "curl".
tolva::Rule storedRule(tolva::Action action, std::optional<std::string> group) {
    tolva::Rule rule;
    rule.id = tolva::UUID::random();
    rule.app = tolva::AppIdentity{.signingID = std::nullopt, .teamID = std::nullopt, .path = "/usr/bin/curl"};
    rule.remote = tolva::RemoteMatcher::domain("example.com");
    rule.action = action;
    rule.group = std::move(group);
    return rule;
}

// An empty expected value means that the ID has no explanation.
struct ReasonCase {
    const char* name;
    tolva::UUID id;
    SecurityLevel level;
    std::optional<Explanation> expected;
};

class BlockReasonsExplain : public testing::TestWithParam<ReasonCase> {};

// The rule list is empty here, so an answer can come from nothing but the ID and the level.
TEST_P(BlockReasonsExplain, NamesWhatDecidedAFlow) {
    EXPECT_EQ(BlockReasons::explain(GetParam().id, {}, GetParam().level), GetParam().expected);
}

// Shared by the five mode cases, where the ID and the text stay the same and the level alone
// decides the mascot.
const std::string telemetry = tolva::SecurityPolicy::text(Reason::telemetry);

// The level picks the mascot just for the telemetry reason here: home and agent share
// MascotProtection, while the other three levels have their own. The externalDrive and ipBlocklist
// cases run at paranoid on purpose, since getting MascotUSB and MascotProtection instead of
// MascotParanoid shows that the level is not consulted for them. The unknown case uses a random ID
// that matches neither a fixed ID nor a stored rule, and gets no explanation.
INSTANTIATE_TEST_SUITE_P(
    Cases, BlockReasonsExplain,
    testing::Values(
        ReasonCase{"externalDrive", tolva::SecurityPolicy::ruleID(Reason::externalDrive), SecurityLevel::paranoid,
                   Explanation{tolva::SecurityPolicy::text(Reason::externalDrive), "externaldrive", "MascotUSB"}},
        ReasonCase{"agentDestination", tolva::SecurityPolicy::ruleID(Reason::agentNewDestination), SecurityLevel::home,
                   Explanation{tolva::SecurityPolicy::text(Reason::agentNewDestination), "shield.lefthalf.filled",
                               "MascotAgent"}},
        ReasonCase{"modeAtHome", tolva::SecurityPolicy::ruleID(Reason::telemetry), SecurityLevel::home,
                   Explanation{telemetry, "shield.lefthalf.filled", "MascotProtection"}},
        ReasonCase{"modeAgent", tolva::SecurityPolicy::ruleID(Reason::telemetry), SecurityLevel::agent,
                   Explanation{telemetry, "shield.lefthalf.filled", "MascotProtection"}},
        ReasonCase{"modeCoffeeShop", tolva::SecurityPolicy::ruleID(Reason::telemetry), SecurityLevel::coffeeShop,
                   Explanation{telemetry, "shield.lefthalf.filled", "MascotCoffeeArmor"}},
        ReasonCase{"modeParanoid", tolva::SecurityPolicy::ruleID(Reason::telemetry), SecurityLevel::paranoid,
                   Explanation{telemetry, "shield.lefthalf.filled", "MascotParanoid"}},
        ReasonCase{"modeUnderAttack", tolva::SecurityPolicy::ruleID(Reason::telemetry), SecurityLevel::underAttack,
                   Explanation{telemetry, "shield.lefthalf.filled", "MascotUnderAttack"}},
        ReasonCase{"ipBlocklist", tolva::BuiltInRuleIDs::ipBlocklist, SecurityLevel::paranoid,
                   Explanation{"IP blocklist", "list.bullet.rectangle", "MascotProtection"}},
        ReasonCase{"killSwitch", tolva::BuiltInRuleIDs::killSwitch, SecurityLevel::home,
                   Explanation{"Kill switch", "power", "MascotKillSwitch"}},
        ReasonCase{"threat", tolva::BuiltInRuleIDs::threat, SecurityLevel::home,
                   Explanation{"Known threat (threat intelligence feed)", "exclamationmark.shield", "MascotThreats"}},
        ReasonCase{"inspection", tolva::BuiltInRuleIDs::inspection, SecurityLevel::home,
                   Explanation{"Protocol inspection (see details)", "magnifyingglass", "MascotParanoid"}},
        ReasonCase{
            "shield", tolva::Shields::ruleID(tolva::Shield::adsTrackers), SecurityLevel::home,
            Explanation{"Parental Controls: Ads & Trackers Shield", "figure.and.child.holdinghands", "MascotParental"}},
        ReasonCase{"browserOnly", tolva::Shields::safariOnlyRuleID, SecurityLevel::home,
                   Explanation{"Parental Controls: only the chosen browser", "figure.and.child.holdinghands",
                               "MascotParental"}},
        ReasonCase{"unknown", tolva::UUID::random(), SecurityLevel::home, std::nullopt}),
    caseName);

TEST(BlockReasons, AStoredRuleIsExplainedByItsActionAppAndDestinationWhileItExists) {
    const auto deny = storedRule(tolva::Action::deny, std::nullopt);
    const auto pilot = storedRule(tolva::Action::allow, "Autopilot");
    // The trailing space makes this group differ from "Autopilot". The rule is expected to get the
    // ordinary MascotRules below, so the group has to match exactly for MascotPilot.
    auto anyApp = storedRule(tolva::Action::allow, "Autopilot ");
    anyApp.app.reset();
    anyApp.remote = tolva::RemoteMatcher::any();
    const std::vector rules{deny, pilot, anyApp};

    // The domain matcher for "example.com" is shown as "*.example.com", which tells the reader
    // that subdomains are covered.
    EXPECT_EQ(BlockReasons::explain(deny.id, rules, SecurityLevel::home),
              (Explanation{"Deny rule: curl → *.example.com", "list.bullet", "MascotRules"}));
    EXPECT_EQ(BlockReasons::explain(pilot.id, rules, SecurityLevel::home)->mascot, "MascotPilot");
    // With no app and a matcher for any remote, the text falls back to "Any app" and "Any server"
    // and leaves no gap.
    EXPECT_EQ(BlockReasons::explain(anyApp.id, rules, SecurityLevel::home),
              (Explanation{"Allow rule: Any app → Any server", "list.bullet", "MascotRules"}));
    // The same ID was explained a moment ago, but its rule is not in this list, so the answer is
    // empty: the lookup depends on the rules passed in each call.
    EXPECT_EQ(BlockReasons::explain(deny.id, std::vector{pilot}, SecurityLevel::home), std::nullopt);
}

// The badge keeps the plain text and the symbol, puts "Blocked by " before the text for its label,
// and drops the mascot.
TEST(BlockReasons, TheBadgeSaysBlockedByTheReason) {
    EXPECT_EQ(BlockReasons::badge({"Kill switch", "power", "MascotKillSwitch"}),
              (BlockReasonBadge{"Blocked by Kill switch", "Kill switch", "power"}));
}

}  // namespace
}  // namespace sentora
