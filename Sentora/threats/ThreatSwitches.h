#pragma once

#include "threats/ThreatIndex.h"

namespace sentora {

class RuleStore;

// The user's two threat switches and what they do to the filter's threat lists, whichever
// service holds the threat data. Both switches live in the application settings.
class ThreatSwitches {
public:
    explicit ThreatSwitches(RuleStore& rules) : rules_(rules) {}

    bool threatDataEnabled() const;
    // Stores the switch; off also empties the filter's threat lists. The caller refreshes on on.
    void setThreatDataEnabled(bool on, const tolva::ThreatIndex& index);
    // Stores the switch, then empties the lists (off) or fills them from `index` (on).
    void setAutoBlockThreats(bool on, const tolva::ThreatIndex& index);
    // Puts the index's lists in the filter settings while both switches are on, empty lists
    // otherwise or when `clearing`; stores and sends them only when they changed.
    void pushThreatLists(const tolva::ThreatIndex& index, bool clearing);

private:
    RuleStore& rules_;
};

}  // namespace sentora
