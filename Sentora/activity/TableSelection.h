#pragma once

#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "connections/HostKey.h"

namespace sentora {

// The Activity table's selected rows, by key: a click selects one row, a toggle click adds or
// removes one, an extending click selects the run from the last clicked row to this one.
class TableSelection {
public:
    enum class Click { only, toggle, extend };

    // `rows` are the keys in the order the table shows them; the run of an extending click is
    // taken from them.
    void click(const HostKey& key, Click kind, std::span<const HostKey> rows);
    void clear();

    bool contains(const HostKey& key) const { return selected_.contains(key); }
    bool empty() const { return selected_.empty(); }
    // The selected keys among `rows`, in their order.
    std::vector<HostKey> inOrder(std::span<const HostKey> rows) const;

private:
    std::unordered_set<HostKey, HostKeyHash> selected_;
    std::optional<HostKey> anchor_;
};

}  // namespace sentora
