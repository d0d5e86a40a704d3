#pragma once

// Reads what the rule engine keeps to itself: its indexes and the lists it was built from.

#include <set>
#include <string>
#include <vector>

#include "engine/RuleEngine.h"

namespace tolva {

class RuleEngineTestPeer {
public:
    explicit RuleEngineTestPeer(const RuleEngine& engine) : engine_(engine) {}

    // The rules passed in, without the blocklist rules.
    const std::vector<Rule>& rules() const { return engine_.rules_; }
    const std::vector<RuleEngine::Compiled>& quick() const { return engine_.quick_; }
    // Keyed by the normalised host, the normalised domain, and the address's `AddressKey`.
    const RuleEngine::RulesByName& byHost() const { return engine_.byHost_; }
    const RuleEngine::RulesByName& byDomain() const { return engine_.byDomain_; }
    const RuleEngine::RulesByName& byIP() const { return engine_.byIP_; }
    const std::vector<RuleEngine::Compiled>& scanned() const { return engine_.scanned_; }
    const NameIndex& threatDomains() const { return engine_.threatDomains_; }
    const std::vector<CIDR>& threatCIDRs() const { return engine_.threatCIDRs_; }
    // The canonical texts of the listed single threat addresses.
    std::set<std::string> threatIPs() const {
        std::set<std::string> texts;
        for (const auto& address : engine_.threatIPs_) texts.insert(address.description());
        return texts;
    }

private:
    const RuleEngine& engine_;
};

}  // namespace tolva
