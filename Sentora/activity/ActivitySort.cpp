/*
 * Orders host summaries by a list of column keys and names the kinds of traffic. A header click
 * edits the key list, and sorted reads it without changing it. The summaries themselves are not
 * touched: sorted hands back the same pointers in a new order. Text columns are compared through
 * collation keys prepared beforehand, the other columns by their values during the sort.
 */
#include "activity/ActivitySort.h"

#include <algorithm>

#include <QCollator>
#include <QLocale>
#include <QString>

#include "activity/DestinationTexts.h"

namespace sentora {

using ActivityColumns::Column;

const char* kindOfTrafficLabel(tolva::Category category) {
    switch (category) {
        case tolva::Category::auth: return "Sign-in";
        case tolva::Category::app: return "App data";
        case tolva::Category::calls: return "Calls";
        case tolva::Category::content: return "Media & content";
        case tolva::Category::telemetry: return "Tracking";
        // An unknown category leaves the switch and shares the label below with any value not
        // listed.
        case tolva::Category::unknown: break;
    }
    return "Other";
}

namespace {

template <class T>
int compareValues(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// This list must agree with the two switches that depend on it. A column named here needs a case
// in textKey; one left out needs its own case in compare, whose default reads text keys that are
// prepared only for the columns named here.
bool isTextColumn(Column column) {
    switch (column) {
        case Column::app:
        case Column::destination:
        case Column::country:
        case Column::dns:
        case Column::ip:
        case Column::port:
        case Column::category: return true;
        default: return false;
    }
}

// The text a text column sorts by.
std::string textKey(Column column, const HostSummary& row, const tolva::Locale& locale) {
    switch (column) {
        case Column::app: return DestinationTexts::appName(row);
        case Column::destination: return DestinationTexts::displayName(row, locale);
        case Column::country: return DestinationTexts::countrySortKey(row);
        case Column::dns: return DestinationTexts::dnsNameText(row);
        case Column::ip: return row.ip;
        case Column::port: return DestinationTexts::portSortKey(row);
        case Column::category: return kindOfTrafficLabel(row.category);
        default: return {};
    }
}

}  // namespace

ActivitySort::ActivitySort() : keys_{{Column::time, false}} {}

void ActivitySort::click(Column column) {
    if (!ActivityColumns::spec(column).sortable) return;
    if (!keys_.empty() && keys_.front().column == column) {
        // Only the direction flips; the keys after it stay as they are and go on breaking ties.
        keys_.front().ascending = !keys_.front().ascending;
        return;
    }
    // Taking out the column's older entry keeps each column in the list at most once. From the
    // initial time descending, a click on app gives app ascending, time descending; a click on
    // time then gives time ascending, app ascending.
    std::erase_if(keys_, [&](const Key& key) { return key.column == column; });
    keys_.insert(keys_.begin(), Key{column, true});
}

std::vector<const HostSummary*> ActivitySort::sorted(std::vector<const HostSummary*> rows,
                                                     const tolva::Locale& locale) const {
    QCollator collator{QLocale(QString::fromStdString(locale.identifier()))};
    // Both settings must come before the first sortKey call, because a sort key is made under the
    // collator's settings of that moment.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Text keys are worked out once per row and key, not once per comparison.
    std::vector<std::vector<QCollatorSortKey>> textKeys(keys_.size());
    // Indices are sorted instead of the rows, since textKeys[k][i] belongs to rows[i] and moving
    // the rows would break that pairing.
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        // A column that is not text keeps an empty slot, so k means the same key in textKeys and
        // in keys_.
        if (!isTextColumn(keys_[k].column)) continue;
        textKeys[k].reserve(rows.size());
        for (const HostSummary* row : rows) {
            textKeys[k].push_back(collator.sortKey(QString::fromStdString(textKey(keys_[k].column, *row, locale))));
        }
    }
    const auto compare = [&](std::size_t k, std::size_t a, std::size_t b) {
        const HostSummary& x = *rows[a];
        const HostSummary& y = *rows[b];
        switch (keys_[k].column) {
            case Column::time: return compareValues(x.lastSeen, y.lastSeen);
            case Column::verdict:
                return compareValues(DestinationTexts::verdictRank(x), DestinationTexts::verdictRank(y));
            case Column::in: return compareValues(x.bytesIn, y.bytesIn);
            case Column::out: return compareValues(x.bytesOut, y.bytesOut);
            case Column::open: return compareValues(x.openFlows, y.openFlows);
            default: return textKeys[k][a].compare(textKeys[k][b]);
        }
    };
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keys_.size(); ++k) {
            const int result = compare(k, a, b);
            // The first key that tells the rows apart decides. Descending swaps the test instead
            // of negating the answer, so equal rows never count as less than each other, which the
            // sort requires.
            if (result != 0) return keys_[k].ascending ? result < 0 : result > 0;
        }
        return false;
    });
    std::vector<const HostSummary*> sortedRows;
    sortedRows.reserve(rows.size());
    for (std::size_t i : order) sortedRows.push_back(rows[i]);
    return sortedRows;
}

}  // namespace sentora
