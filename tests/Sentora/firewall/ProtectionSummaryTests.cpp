/*
 * Checks how the filter settings and the app settings together become a mascot name and the inputs
 * of a protection score. Both tests fill the settings structs by hand and call static functions,
 * so no service or model is involved. The mascot cases form a table in which an earlier condition
 * hides the later ones. The score test gives its fields distinct values where it can, so that a
 * mixed-up field shows.
 */
#include <gtest/gtest.h>

#include "firewall/ProtectionSummary.h"

namespace sentora {
namespace {

using tolva::SecurityLevel;

// One row: four settings and the two names expected from them. The names differ in some rows,
// since the status mascot also depends on whether the firewall is on.
struct MascotCase {
    bool killSwitch;
    SecurityLevel level;
    bool firewall;
    bool autopilot;
    const char* mascot;
    const char* statusMascot;
};

// The kill switch decides first, then any level other than home. At home, autopilot gives
// MascotPilot whatever the firewall does, while the status mascot needs the firewall on for
// MascotPilot or MascotAllGood and is plain Mascot otherwise.
TEST(ProtectionSummary, MascotsFollowKillSwitchThenLevelThenFirewallAndAutopilot) {
    for (const auto& c : {
             MascotCase{true, SecurityLevel::paranoid, true, false, "MascotKillSwitch", "MascotKillSwitch"},
             MascotCase{true, SecurityLevel::home, false, true, "MascotKillSwitch", "MascotKillSwitch"},
             MascotCase{false, SecurityLevel::agent, true, false, "MascotAgent", "MascotAgent"},
             MascotCase{false, SecurityLevel::coffeeShop, false, false, "MascotCoffee", "MascotCoffee"},
             MascotCase{false, SecurityLevel::paranoid, true, true, "MascotParanoid", "MascotParanoid"},
             MascotCase{false, SecurityLevel::underAttack, true, false, "MascotUnderAttack", "MascotUnderAttack"},
             MascotCase{false, SecurityLevel::home, false, true, "MascotPilot", "Mascot"},
             MascotCase{false, SecurityLevel::home, false, false, "Mascot", "Mascot"},
             MascotCase{false, SecurityLevel::home, true, true, "MascotPilot", "MascotPilot"},
             MascotCase{false, SecurityLevel::home, true, false, "Mascot", "MascotAllGood"},
         }) {
        tolva::FilterSettings filter;
        filter.killSwitch = c.killSwitch;
        filter.securityLevel = c.level;
        AppSettings app;
        app.firewallEnabled = c.firewall;
        app.autopilot = c.autopilot;
        // Names the row in a failure message, since all rows run through the same two checks.
        const auto label = std::string(c.mascot) + "/" + c.statusMascot;
        EXPECT_EQ(ProtectionSummary::mascot(filter, app), c.mascot) << label;
        EXPECT_EQ(ProtectionSummary::statusMascot(filter, app), c.statusMascot) << label;
    }
}

TEST(ProtectionSummary, ScoreInputsComeFromTheSettingsAndTheTotals) {
    tolva::FilterSettings filter;
    filter.promptsEnabled = false;
    filter.defaultAllow = false;
    filter.killSwitch = true;
    filter.securityLevel = SecurityLevel::coffeeShop;
    filter.ipBlocklist = {"1.1.1.1", "10.0.0.0/8"};
    AppSettings app;
    app.firewallEnabled = false;
    app.autopilot = true;
    const HostLists::HostTotals totals{.decided = 8,
                                       .covered = 6,
                                       .telemetrySeen = 5,
                                       .telemetryBlocked = 4,
                                       .trackersBlocked = 9,
                                       .unsignedAppsAllowed = 2,
                                       .threatsBlocked = 1};
    const auto inputs = ProtectionSummary::scoreInputs(true, filter, app, totals, true);
    EXPECT_TRUE(inputs.filterActive);
    // The filter runs, yet nothing is enforced because the firewall setting is off. The two are
    // separate inputs.
    EXPECT_FALSE(inputs.enforcing);
    EXPECT_EQ(inputs.level, SecurityLevel::coffeeShop);
    // With prompts off, the default decides without asking: defaultAllow is false, so the mode is
    // silentDeny.
    EXPECT_EQ(inputs.mode, tolva::FilterSettings::Mode::silentDeny);
    EXPECT_TRUE(inputs.autopilot);
    EXPECT_TRUE(inputs.aiEnabled);
    EXPECT_FALSE(inputs.aiAvailable);
    EXPECT_TRUE(inputs.killSwitch);
    // 6 covered of 8 decided gives 0.75. With nothing decided the division has no meaning, and the
    // result is 1.
    EXPECT_DOUBLE_EQ(inputs.ruleCoverage, 0.75);
    EXPECT_EQ(inputs.telemetrySeen, 5);
    EXPECT_EQ(inputs.telemetryBlocked, 4);
    EXPECT_EQ(inputs.unsignedAppsAllowed, 2);
    // Entries are counted, not addresses: the /8 network counts as one, like the single address.
    EXPECT_EQ(inputs.blocklistEntries, 2);

    // Nothing decided yet: nothing is uncovered.
    EXPECT_DOUBLE_EQ(ProtectionSummary::scoreInputs(true, filter, app, {}, false).ruleCoverage, 1.0);
}

}  // namespace
}  // namespace sentora
