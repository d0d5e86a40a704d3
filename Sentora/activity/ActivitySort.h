#pragma once

#include <vector>

#include "activity/ActivityColumns.h"
#include "connections/HostSummary.h"
#include "hosts/Category.h"
#include "locale/Locale.h"

namespace sentora {

// The label of a kind of traffic, as the table's category column shows it.
const char* kindOfTrafficLabel(tolva::Category category);

// The Activity table's sort: several keys, the first deciding and the later ones breaking its
// ties; rows equal under all keys keep the order they were handed in.
class ActivitySort {
public:
    struct Key {
        ActivityColumns::Column column;
        bool ascending;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // Newest first.
    ActivitySort();

    const std::vector<Key>& keys() const { return keys_; }

    // A header click: the column becomes the first key (ascending), or flips while it is first.
    // Columns without a sort key are ignored.
    void click(ActivityColumns::Column column);

    // The rows in this order. Texts compare ignoring case, with digit runs by their value.
    std::vector<const HostSummary*> sorted(std::vector<const HostSummary*> rows, const tolva::Locale& locale) const;

private:
    std::vector<Key> keys_;
};

}  // namespace sentora
