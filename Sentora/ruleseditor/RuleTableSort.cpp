#include "ruleseditor/RuleTableSort.h"

#include <algorithm>

#include <QCollator>
#include <QLocale>
#include <QString>

namespace sentora {

using RuleColumns::Column;

namespace {

template <class T>
int compareValues(const T& a, const T& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

// The text a text field sorts by; nothing for the numbers and dates.
const std::string* textOf(RuleTableSort::Field field, const tolva::RuleRow& row) {
    using F = RuleTableSort::Field;
    switch (field) {
        case F::action: return &row.actionText;
        case F::app: return &row.appText;
        case F::remote: return &row.remoteText;
        case F::dns: return &row.dnsSort;
        case F::direction: return &row.directionText;
        case F::lifetime: return &row.lifetimeText;
        case F::profile: return &row.profileText;
        case F::group: return &row.groupText;
        case F::note: return &row.noteText;
        case F::quick:
        case F::port:
        case F::hits:
        case F::lastUsed:
        case F::created: break;
    }
    return nullptr;
}

bool isText(RuleTableSort::Field field) {
    using F = RuleTableSort::Field;
    return field != F::quick && field != F::port && field != F::hits && field != F::lastUsed && field != F::created;
}

}  // namespace

RuleTableSort::RuleTableSort() : keys_{{Field::created, false}} {}

std::optional<RuleTableSort::Field> RuleTableSort::fieldOf(Column column) {
    switch (column) {
        case Column::on: return std::nullopt;
        case Column::quick: return Field::quick;
        case Column::action: return Field::action;
        case Column::app: return Field::app;
        case Column::remote: return Field::remote;
        case Column::dns: return Field::dns;
        case Column::port: return Field::port;
        case Column::direction: return Field::direction;
        case Column::lifetime: return Field::lifetime;
        case Column::profile: return Field::profile;
        case Column::group: return Field::group;
        case Column::hits: return Field::hits;
        case Column::lastUsed: return Field::lastUsed;
        case Column::note: return Field::note;
    }
    return std::nullopt;
}

std::optional<Column> RuleTableSort::column() const {
    for (std::size_t i = 0; i < RuleColumns::all().size(); ++i) {
        const auto candidate = static_cast<Column>(i);
        if (fieldOf(candidate) == keys_.front().field) return candidate;
    }
    return std::nullopt;
}

void RuleTableSort::click(Column column) {
    const auto field = fieldOf(column);
    if (!field) return;
    if (keys_.front().field == *field) {
        keys_.front().ascending = !keys_.front().ascending;
        return;
    }
    std::erase_if(keys_, [&](const Key& key) { return key.field == *field; });
    keys_.insert(keys_.begin(), Key{*field, true});
}

std::vector<std::size_t> RuleTableSort::order(std::span<const tolva::RuleRow> rows, const tolva::Locale& locale) const {
    QCollator collator{QLocale(QString::fromStdString(locale.identifier()))};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    // Text keys are worked out once per row and key, not once per comparison.
    std::vector<std::vector<QCollatorSortKey>> textKeys(keys_.size());
    for (std::size_t k = 0; k < keys_.size(); ++k) {
        if (!isText(keys_[k].field)) continue;
        textKeys[k].reserve(rows.size());
        for (const tolva::RuleRow& row : rows) {
            textKeys[k].push_back(collator.sortKey(QString::fromStdString(*textOf(keys_[k].field, row))));
        }
    }
    const auto compare = [&](std::size_t k, const tolva::RuleRow& x, const tolva::RuleRow& y, std::size_t a,
                             std::size_t b) {
        switch (keys_[k].field) {
            case Field::quick: return compareValues(x.quickSort, y.quickSort);
            case Field::port: return compareValues(x.portSort, y.portSort);
            case Field::hits: return compareValues(x.hits, y.hits);
            case Field::lastUsed: return compareValues(x.lastUsedSort, y.lastUsedSort);
            case Field::created: return compareValues(x.created, y.created);
            default: return textKeys[k][a].compare(textKeys[k][b]);
        }
    };
    std::vector<std::size_t> positions(rows.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    std::ranges::stable_sort(positions, [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keys_.size(); ++k) {
            const int result = compare(k, rows[a], rows[b], a, b);
            if (result != 0) return keys_[k].ascending ? result < 0 : result > 0;
        }
        return false;
    });
    return positions;
}

}  // namespace sentora
