/*
 * Stores two switches in the application settings and derives the filter's threat lists from them.
 * Each setter stores its switch first, because pushThreatLists reads both switches from the rule
 * store, not from its caller.
 */
#include "threats/ThreatSwitches.h"

#include "rules/RuleStore.h"
#include "threats/ThreatIndex.h"

namespace sentora {

ThreatLists ThreatLists::of(const tolva::ThreatIndex& index) { return {index.domainList(), index.addressList()}; }

bool ThreatSwitches::threatDataEnabled() const { return rules_.appSettings().threatIntelEnabled; }

bool ThreatSwitches::autoBlockThreats() const { return rules_.appSettings().autoBlockThreats; }

void ThreatSwitches::setThreatDataEnabled(bool on, const ThreatLists& lists) {
    auto settings = rules_.appSettings();
    settings.threatIntelEnabled = on;
    rules_.applyAppSettings(std::move(settings));
    if (!on) pushThreatLists(lists, true);
}

void ThreatSwitches::setAutoBlockThreats(bool on, const ThreatLists& lists) {
    auto settings = rules_.appSettings();
    settings.autoBlockThreats = on;
    rules_.applyAppSettings(std::move(settings));
    // Turning this on fills the lists only if threat data is on too; otherwise pushThreatLists
    // still picks the empty ones.
    pushThreatLists(lists, !on);
}

void ThreatSwitches::pushThreatLists(const ThreatLists& lists, bool clearing) {
    const auto& app = rules_.appSettings();
    const bool filled = !clearing && app.threatIntelEnabled && app.autoBlockThreats;
    // Named and static so that the references below can bind to it.
    static const std::vector<std::string> none;
    const auto& domains = filled ? lists.domains : none;
    const auto& addresses = filled ? lists.addresses : none;
    const auto& current = rules_.filterSettings();
    if (domains == current.threatDomains && addresses == current.threatIPs) return;
    // Starts from a copy of the current settings, so everything but the two lists is stored
    // unchanged.
    auto settings = current;
    settings.threatDomains = domains;
    settings.threatIPs = addresses;
    rules_.applyFilterSettings(std::move(settings));
}

}  // namespace sentora
