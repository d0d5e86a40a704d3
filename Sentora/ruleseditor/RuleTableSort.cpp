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

std::vector<std::size_t> RuleTableSort::order(std::span<const tolva::RuleRow* const> rows,
                                              const tolva::Locale& locale) {
    if (!collator_ || collatorLocale_ != locale.identifier()) {
        collator_.emplace(QLocale(QString::fromStdString(locale.identifier())));
        collator_->setCaseSensitivity(Qt::CaseInsensitive);
        collator_->setNumericMode(true);
        collatorLocale_ = locale.identifier();
        collationKeys_.clear();
    }
    // Text keys are worked out once per row and field, and kept for the sorts after this one.
    std::vector<RowKeys*> keysOf(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        RowKeys& keys = collationKeys_[rows[i]];
        for (const Key& key : keys_) {
            auto& kept = keys[static_cast<std::size_t>(key.field)];
            if (!kept && isText(key.field)) {
                kept = collator_->sortKey(QString::fromStdString(*textOf(key.field, *rows[i])));
            }
        }
        keysOf[i] = &keys;
    }
    const auto compare = [&](const Key& key, std::size_t a, std::size_t b) {
        const tolva::RuleRow& x = *rows[a];
        const tolva::RuleRow& y = *rows[b];
        switch (key.field) {
            case Field::quick: return compareValues(x.quickSort, y.quickSort);
            case Field::port: return compareValues(x.portSort, y.portSort);
            case Field::hits: return compareValues(x.hits, y.hits);
            case Field::lastUsed: return compareValues(x.lastUsedSort, y.lastUsedSort);
            case Field::created: return compareValues(x.created, y.created);
            default: {
                const auto field = static_cast<std::size_t>(key.field);
                return (*keysOf[a])[field]->compare(*(*keysOf[b])[field]);
            }
        }
    };
    std::vector<std::size_t> positions(rows.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    std::ranges::stable_sort(positions, [&](std::size_t a, std::size_t b) {
        for (const Key& key : keys_) {
            const int result = compare(key, a, b);
            if (result != 0) return key.ascending ? result < 0 : result > 0;
        }
        return false;
    });
    return positions;
}

}  // namespace sentora
