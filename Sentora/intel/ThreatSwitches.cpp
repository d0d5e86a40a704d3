#include "intel/ThreatSwitches.h"

#include "rules/RuleStore.h"
#include "threats/ThreatIndex.h"

namespace sentora {

ThreatLists threatListsOf(const tolva::ThreatIndex& index) { return {index.domainList(), index.addressList()}; }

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
    pushThreatLists(lists, !on);
}

void ThreatSwitches::pushThreatLists(const ThreatLists& lists, bool clearing, std::optional<ThreatListCopies> copies) {
    const auto& app = rules_.appSettings();
    const bool filled = !clearing && app.threatIntelEnabled && app.autoBlockThreats;
    const auto& current = rules_.filterSettings();
    if (!filled) {
        if (!current.threatDomains.empty() || !current.threatIPs.empty()) rules_.applyThreatLists({});
        return;
    }
    if (lists.domains == current.threatDomains && lists.addresses == current.threatIPs) return;
    if (copies) {
        rules_.applyThreatLists(std::move(copies->first), std::move(copies->second));
    } else {
        rules_.applyThreatLists(lists);
    }
}

}  // namespace sentora
