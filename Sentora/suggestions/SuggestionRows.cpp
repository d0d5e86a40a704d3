/*
 * Keeps a Qt list model in step with a fresh list of rows while disturbing the views as little as
 * it can. setRows() compares keys to find the cheap cases (same list, rows gone, rows added on
 * top) and otherwise resets the model. After a cheap case tellChanged() reports the rows whose
 * revision or expanded state differs, and data() makes a card on request.
 */
#include "suggestions/SuggestionRows.h"

#include <algorithm>

namespace sentora {

void SuggestionRows::setRows(std::vector<Row> rows) {
    const auto sameKey = [](const Row& a, const Row& b) { return a.key == b.key; };
    // Both helpers check before they change anything, so a false leaves rows_ whole for the reset.
    // One row leaving while another arrives fits no case: A B becoming N A has equal counts but
    // other keys, and resets.
    if (std::ranges::equal(rows, rows_, sameKey) || (rows.size() < rows_.size() && removeLeft(rows)) ||
        (rows.size() > rows_.size() && insertOnTop(rows))) {
        tellChanged(rows);
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// The rows that left, when the others kept their order: removed run by run from the end.
bool SuggestionRows::removeLeft(const std::vector<Row>& rows) {
    std::vector<std::size_t> left;
    std::size_t kept = 0;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        if (kept < rows.size() && rows_[index].key == rows[kept].key) {
            ++kept;
        } else {
            left.push_back(index);
        }
    }
    if (kept != rows.size()) return false;
    // With A B C D E shown and A D wanted, left holds 1, 2, 4: row 4 goes first, then 1 to 2 as
    // one run. Working from the end keeps the smaller indexes valid.
    while (!left.empty()) {
        std::size_t first = left.back();
        left.pop_back();
        const std::size_t last = first;
        while (!left.empty() && left.back() + 1 == first) {
            first = left.back();
            left.pop_back();
        }
        beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
                    rows_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        endRemoveRows();
    }
    return true;
}

// New rows above the ones already shown, which follow in their order.
bool SuggestionRows::insertOnTop(std::vector<Row>& rows) {
    const std::size_t added = rows.size() - rows_.size();
    const auto sameKey = [](const Row& a, const Row& b) { return a.key == b.key; };
    if (!std::ranges::equal(rows.begin() + static_cast<std::ptrdiff_t>(added), rows.end(), rows_.begin(), rows_.end(),
                            sameKey)) {
        return false;
    }
    beginInsertRows({}, 0, static_cast<int>(added) - 1);
    // Copied, not moved: setRows() still compares these rows in tellChanged().
    rows_.insert(rows_.begin(), rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(added));
    endInsertRows();
    return true;
}

// The rows hold the same keys in the same order now: the views hear of those whose card differs.
void SuggestionRows::tellChanged(const std::vector<Row>& rows) {
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (rows_[index] == rows[index]) continue;
        // Stored before the signal, since a view may ask data() for the card while handling it.
        rows_[index] = rows[index];
        const QModelIndex changed = this->index(static_cast<int>(index));
        Q_EMIT dataChanged(changed, changed, {CardRole});
    }
}

int SuggestionRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SuggestionRows::data(const QModelIndex& index, int role) const {
    if (role != CardRole || !index.isValid() || index.row() >= static_cast<int>(rows_.size()) || !makeCard_) return {};
    return makeCard_(rows_[static_cast<std::size_t>(index.row())]);
}

QHash<int, QByteArray> SuggestionRows::roleNames() const { return {{CardRole, "card"}}; }

}  // namespace sentora
