#pragma once

// What a heavily used filter holds, for the benchmarks that time decisions through it: 10,000
// rules of 50 apps over 2,000 sites, 200,000 threat names and a 100,000-name shield.

#include <algorithm>
#include <string>
#include <vector>

#include "rules/Rule.h"
#include "settings/FilterSettings.h"
#include "shields/ShieldSet.h"

namespace tolva::bench {

inline constexpr int loadedApps = 50, loadedSites = 2'000;

inline std::string siteName(int site) { return "www.site" + std::to_string(site) + ".example"; }
inline AppIdentity appNumber(int app) {
    return AppIdentity{"app" + std::to_string(app), "TEAM" + std::to_string(app), "/opt/a" + std::to_string(app)};
}

// Five rules per app and site, as prompt answers make them; a quarter of the sites denied.
inline std::vector<Rule> tenThousandRules() {
    std::vector<Rule> rules;
    for (int i = 0; i < 10'000; ++i) {
        Rule rule{.id = UUID::random(), .createdAt = Date{1'700'000'000.0 + i}};
        rule.app = appNumber(i % loadedApps);
        rule.remote = RemoteMatcher::host(siteName(i % loadedSites));
        rule.action = i % 4 == 0 ? Action::deny : Action::allow;
        rules.push_back(std::move(rule));
    }
    return rules;
}

inline FilterSettings loadedSettings() {
    FilterSettings settings;
    settings.inspection = {false, false, false};
    for (int i = 0; i < 200'000; ++i) settings.threatDomains.push_back("threat" + std::to_string(i) + ".example");
    std::ranges::sort(settings.threatDomains);
    settings.shields = {Shield::adsTrackers};
    return settings;
}

inline ShieldSet loadedShields() {
    std::vector<std::string> names;
    for (int i = 0; i < 100'000; ++i) names.push_back("ad" + std::to_string(i) + ".example");
    return ShieldSet({{Shield::adsTrackers, DomainHashSet::fromNames(names)}}, {});
}

}  // namespace tolva::bench
