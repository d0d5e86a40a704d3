/*
 * Turns the filter's and the application's settings records into mascot names and the inputs of
 * the security score. The functions only read their arguments and keep no state. The dashboard's
 * mascot decides just the case of level home with the kill switch off and leaves the rest to the
 * general one, so the two agree in every other mode.
 */
#include "firewall/ProtectionSummary.h"

namespace sentora::ProtectionSummary {

using tolva::SecurityLevel;

std::string mascot(const tolva::FilterSettings& filter, const AppSettings& app) {
    if (filter.killSwitch) return "MascotKillSwitch";
    switch (filter.securityLevel) {
        case SecurityLevel::agent: return "MascotAgent";
        case SecurityLevel::coffeeShop: return "MascotCoffee";
        case SecurityLevel::paranoid: return "MascotParanoid";
        case SecurityLevel::underAttack: return "MascotUnderAttack";
        // Level home has no picture of its own: it leaves the switch so that the autopilot decides
        // below.
        case SecurityLevel::home: break;
    }
    return app.autopilot ? "MascotPilot" : "Mascot";
}

std::string statusMascot(const tolva::FilterSettings& filter, const AppSettings& app) {
    if (filter.killSwitch || filter.securityLevel != SecurityLevel::home) return mascot(filter, app);
    // Tested before the autopilot, so with the firewall off the autopilot picture is not shown
    // even when the autopilot is on.
    if (!app.firewallEnabled) return "Mascot";
    return app.autopilot ? "MascotPilot" : "MascotAllGood";
}

tolva::SecurityScore::Inputs scoreInputs(bool prerequisitesOk, const tolva::FilterSettings& filter,
                                         const AppSettings& app, const HostLists::HostTotals& totals, bool aiReady) {
    // Designated initialisers must keep the order in which Inputs declares its fields. The casts
    // keep the coverage fractional: 3 covered of 4 decided gives 0.75, where integer division
    // would give 0.
    return {
        .filterActive = prerequisitesOk,
        .enforcing = app.firewallEnabled,
        .level = filter.securityLevel,
        .mode = filter.mode(),
        .autopilot = app.autopilot,
        .aiEnabled = aiReady,
        .aiAvailable = false,
        .killSwitch = filter.killSwitch,
        // Nothing decided yet leaves nothing uncovered.
        .ruleCoverage =
            totals.decided == 0 ? 1.0 : static_cast<double>(totals.covered) / static_cast<double>(totals.decided),
        .telemetrySeen = totals.telemetrySeen,
        .telemetryBlocked = totals.telemetryBlocked,
        .unsignedAppsAllowed = totals.unsignedAppsAllowed,
        .blocklistEntries = static_cast<std::int64_t>(filter.ipBlocklist.size()),
    };
}

}  // namespace sentora::ProtectionSummary
