/*
 * Checks the protection that denies apps on external drives the network from two sides: the plain
 * question whether a security level puts it in force, and the state object that offers the sheet
 * its text and rows. The state is handed a rule store and a connection store and then has to
 * follow both: a new level must emit enabledChanged, ingested events must emit blockedChanged.
 * Blocked rows are picked by the rule ID the events carry.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "connections/StoreFixture.h"
#include "lan/USBProtection.h"
#include "rules/BuiltInRuleIDs.h"
#include "rules/RuleStoreFixture.h"
#include "security/SecurityPolicy.h"

namespace sentora {
namespace {

using tolva::SecurityLevel;

// Taken from the policy instead of being written out, so the events below can't fall behind a
// changed ID.
const tolva::UUID externalDrive = tolva::SecurityPolicy::ruleID(tolva::SecurityPolicy::Reason::externalDrive);

TEST(USBProtection, IsInForceAtTheLevelsThatDenyExternalDrives) {
    const std::pair<SecurityLevel, bool> cases[] = {{SecurityLevel::home, false},
                                                    {SecurityLevel::agent, false},
                                                    {SecurityLevel::coffeeShop, false},
                                                    {SecurityLevel::paranoid, true},
                                                    {SecurityLevel::underAttack, true}};
    for (const auto& [level, inForce] : cases) {
        tolva::FilterSettings settings;
        settings.securityLevel = level;
        EXPECT_EQ(USBProtection::inForce(settings), inForce) << static_cast<int>(level);
    }
}

TEST(USBProtection, TheSheetListsWhatTheExternalDriveReasonDeniedAndFollowsTheLevel) {
    RuleStoreFixture rules;
    rules.make();
    StoreFixture connections;
    USBProtectionState state;
    state.setRules(rules.store.get());
    state.setConnections(&connections.store);
    EXPECT_FALSE(state.enabled());
    EXPECT_EQ(state.hoverHelp().toStdString(),
              "USB Network Protection is off \u2014 apps from an external drive still ask, like any other app");

    // Created before the level changes, because a spy counts only the emissions that follow its
    // construction.
    QSignalSpy level(&state, &USBProtectionState::enabledChanged);
    auto settings = rules.store->filterSettings();
    settings.securityLevel = SecurityLevel::paranoid;
    rules.store->applyFilterSettings(settings);
    EXPECT_GE(level.count(), 1);
    EXPECT_TRUE(state.enabled());

    using Kind = tolva::FlowEvent::Kind;
    QSignalSpy blocked(&state, &USBProtectionState::blockedChanged);
    // Two of the four events qualify. The second was blocked by a shield's rule, and the third
    // carries the right rule but is a stats event. The fourth has no host, so its row shows the IP
    // address.
    connections.ingest({
        {.kind = Kind::blocked, .app = "stick-tool", .host = "upload.example", .rule = externalDrive},
        {.kind = Kind::blocked, .app = "other", .host = "ads.example", .rule = tolva::BuiltInRuleIDs::shield(0)},
        {.kind = Kind::stats, .app = "stick-tool", .host = "upload.example", .rule = externalDrive},
        {.kind = Kind::blocked, .app = "sd-player", .ip = "203.0.113.9", .rule = externalDrive},
    });
    EXPECT_GE(blocked.count(), 1);
    const auto rows = state.blocked();
    // Fatal on a mismatch, since the next lines index both rows.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["destination"].toString(), "upload.example");
    EXPECT_EQ(rows[1].toMap()["destination"].toString(), "203.0.113.9");
}

}  // namespace
}  // namespace sentora
