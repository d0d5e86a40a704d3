/*
 * Keeps a set of selected ids and an anchor, the fixed end from which an extending click measures
 * its run in the rows it is given.
 */
#include "ruleseditor/RuleSelection.h"

#include <algorithm>

namespace sentora {

void RuleSelection::click(const tolva::UUID& id, Click kind, std::span<const tolva::UUID> rows) {
    if (kind == Click::toggle) {
        if (!ids_.erase(id)) ids_.insert(id);
        anchor_ = id;
        return;
    }
    if (kind == Click::extend && anchor_) {
        const auto from = std::ranges::find(rows, *anchor_);
        const auto to = std::ranges::find(rows, id);
        if (from != rows.end() && to != rows.end()) {
            const auto [first, last] = std::minmax(from, to);
            // The set's range excludes its end, so one past last takes in that row: anchor at 5,
            // click at 2 selects positions 2 to 5.
            ids_ = std::set<tolva::UUID>(first, last + 1);
            return;
        }
    }
    if (ids_.size() == 1 && ids_.contains(id)) {
        ids_.clear();
    } else {
        ids_ = {id};
    }
    anchor_ = id;
}

void RuleSelection::remove(const std::set<tolva::UUID>& ids) {
    for (const tolva::UUID& id : ids) ids_.erase(id);
}

}  // namespace sentora
