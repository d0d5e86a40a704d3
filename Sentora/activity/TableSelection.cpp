/*
 * Keeps a set of selected keys and an anchor, the row from which an extending click measures its
 * run. Plain and toggle clicks move the anchor, but a completed run leaves it in place, so a
 * further extending click spans from the same row again.
 */
#include "activity/TableSelection.h"

#include <algorithm>

namespace sentora {

void TableSelection::click(const HostKey& key, Click kind, std::span<const HostKey> rows) {
    if (kind == Click::toggle) {
        // Erasing returns zero when the key was absent, which means it has to be added.
        if (!selected_.erase(key)) selected_.insert(key);
        anchor_ = key;
        return;
    }
    const auto from = anchor_ ? std::ranges::find(rows, *anchor_) : rows.end();
    const auto to = std::ranges::find(rows, key);
    selected_.clear();
    // Without a shown anchor an extending click selects the clicked row alone, as a plain one.
    if (kind == Click::extend && from != rows.end() && to != rows.end()) {
        // The click may lie above the anchor: with the anchor at row 5 and a click on row 2, rows
        // 2 to 5 are selected.
        const auto [first, last] = std::minmax(from, to);
        selected_.insert(first, last + 1);
        return;
    }
    selected_.insert(key);
    anchor_ = key;
}

void TableSelection::clear() {
    selected_.clear();
    anchor_.reset();
}

std::vector<HostKey> TableSelection::inOrder(std::span<const HostKey> rows) const {
    std::vector<HostKey> shown;
    for (const HostKey& key : rows) {
        if (selected_.contains(key)) shown.push_back(key);
    }
    return shown;
}

}  // namespace sentora
