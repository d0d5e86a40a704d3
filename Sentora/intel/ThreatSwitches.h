#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/RuleStore.h"

namespace tolva {
struct ThreatIndex;
}

namespace sentora {

// The filter's two threat lists, each sorted, as the filter settings hold them.
using ThreatLists = RuleStore::ThreatLists;
ThreatLists threatListsOf(const tolva::ThreatIndex& index);
// Two more copies of lists, made off the GUI thread, for the filter settings to take over.
using ThreatListCopies = std::pair<ThreatLists, ThreatLists>;

// The user's two threat switches and what they do to the filter's threat lists, whichever
// service holds the threat data. Both switches live in the application settings.
class ThreatSwitches {
public:
    explicit ThreatSwitches(RuleStore& rules) : rules_(rules) {}

    bool threatDataEnabled() const;
    bool autoBlockThreats() const;
    // Stores the switch; off also empties the filter's threat lists. The caller refreshes on on.
    void setThreatDataEnabled(bool on, const ThreatLists& lists);
    // Stores the switch, then empties the lists (off) or fills them from `lists` (on).
    void setAutoBlockThreats(bool on, const ThreatLists& lists);
    // Puts `lists` in the filter settings while both switches are on, empty lists otherwise or
    // when `clearing`; stores and sends them only when they changed. With `copies` of them, the
    // GUI thread copies nothing.
    void pushThreatLists(const ThreatLists& lists, bool clearing, std::optional<ThreatListCopies> copies = {});

private:
    RuleStore& rules_;
};

}  // namespace sentora
