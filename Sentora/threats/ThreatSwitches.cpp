#include "threats/ThreatSwitches.h"

#include "rules/RuleStore.h"

namespace sentora {

bool ThreatSwitches::threatDataEnabled() const { return rules_.appSettings().threatIntelEnabled; }

void ThreatSwitches::setThreatDataEnabled(bool on, const tolva::ThreatIndex& index) {
    auto settings = rules_.appSettings();
    settings.threatIntelEnabled = on;
    rules_.applyAppSettings(std::move(settings));
    if (!on) pushThreatLists(index, true);
}

void ThreatSwitches::setAutoBlockThreats(bool on, const tolva::ThreatIndex& index) {
    auto settings = rules_.appSettings();
    settings.autoBlockThreats = on;
    rules_.applyAppSettings(std::move(settings));
    pushThreatLists(index, !on);
}

void ThreatSwitches::pushThreatLists(const tolva::ThreatIndex& index, bool clearing) {
    const auto& app = rules_.appSettings();
    const bool filled = !clearing && app.threatIntelEnabled && app.autoBlockThreats;
    auto domains = filled ? index.domainList() : std::vector<std::string>{};
    auto addresses = filled ? index.addressList() : std::vector<std::string>{};
    const auto& current = rules_.filterSettings();
    if (domains == current.threatDomains && addresses == current.threatIPs) return;
    auto settings = current;
    settings.threatDomains = std::move(domains);
    settings.threatIPs = std::move(addresses);
    rules_.applyFilterSettings(std::move(settings));
}

}  // namespace sentora
