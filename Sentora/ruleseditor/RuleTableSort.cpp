/*
 * Orders rows by a list of sort keys, the most recently clicked field first. order turns each
 * key's field into a column of numbers, through column and for texts through rank, and then sorts
 * positions by comparing those columns. Collation keys and places are kept by row address, and
 * columns for the last sequence of rows, so a row's texts must stay unchanged until forget drops
 * it.
 */
#include "ruleseditor/RuleTableSort.h"

#include <algorithm>

#include <QCollator>
#include <QLocale>
#include <QString>

namespace sentora {

using RuleColumns::Column;

namespace {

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

// Must agree with textOf: rank dereferences its result, so a field that is true here needs a text
// there.
bool isText(RuleTableSort::Field field) {
    using F = RuleTableSort::Field;
    return field != F::quick && field != F::port && field != F::hits && field != F::lastUsed && field != F::created;
}

}  // namespace

// false is descending, so the newest rule comes first until a column is clicked.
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
        // Relies on Column's values running from 0 in step with RuleColumns::all(). The starting
        // key, created, has no column, so none is returned for it.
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
    // An older key for the field is dropped before the new one goes in front, so the field appears
    // once and the former keys break ties: created descending, then a click on app, gives app
    // ascending, created descending.
    std::erase_if(keys_, [&](const Key& key) { return key.field == *field; });
    keys_.insert(keys_.begin(), Key{*field, true});
}

void RuleTableSort::rank(Field field, std::span<const tolva::RuleRow* const> rows, std::span<RowKeys* const> keys) {
    const auto at = static_cast<std::size_t>(field);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto& kept = keys[i]->collation[at];
        if (!kept) kept = collator_->sortKey(QString::fromStdString(*textOf(field, *rows[i])));
    }
    std::vector<std::size_t> sorted(rows.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) sorted[i] = i;
    const auto keyOf = [&](std::size_t i) -> const QCollatorSortKey& { return *keys[i]->collation[at]; };
    std::ranges::sort(sorted, [&](std::size_t a, std::size_t b) { return keyOf(a).compare(keyOf(b)) < 0; });
    // Places compare only within one ranking, so each carries its number and column can tell
    // places of different rankings apart.
    const std::uint64_t ranking = ++rankings_[at];
    std::uint32_t place = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Equal texts share a place, so that the next sort key decides between them: b, a, a get
        // 1, 0, 0.
        if (i > 0 && keyOf(sorted[i - 1]).compare(keyOf(sorted[i])) != 0) ++place;
        keys[sorted[i]]->ranks[at] = Rank{ranking, place};
    }
}

std::vector<double> RuleTableSort::column(Field field, std::span<const tolva::RuleRow* const> rows) {
    const auto at = static_cast<std::size_t>(field);
    std::vector<RowKeys*> keysOf;
    if (isText(field)) {
        keysOf.reserve(rows.size());
        // The pointers are held while further rows are added, so kept_ must be a map whose
        // elements don't move on insertion.
        for (const tolva::RuleRow* row : rows) keysOf.push_back(&kept_[row]);
        // Rows ranked together keep their relative order in any subset, so a narrower list reuses
        // the places; one row from outside that ranking has them all ranked anew.
        const bool ranked = rankings_[at] != 0 && std::ranges::all_of(keysOf, [&](const RowKeys* keys) {
                                return keys->ranks[at].ranking == rankings_[at];
                            });
        if (!ranked) rank(field, rows, keysOf);
    }
    std::vector<double> values(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const tolva::RuleRow& row = *rows[i];
        switch (field) {
            case Field::quick: values[i] = static_cast<double>(row.quickSort); break;
            case Field::port: values[i] = static_cast<double>(row.portSort); break;
            case Field::hits: values[i] = static_cast<double>(row.hits); break;
            case Field::lastUsed: values[i] = row.lastUsedSort.secondsSince1970; break;
            case Field::created: values[i] = row.created.secondsSince1970; break;
            // keysOf is filled for text fields alone, so a new number or date field needs its own
            // case above as well as in isText.
            default: values[i] = keysOf[i]->ranks[at].place; break;
        }
    }
    return values;
}

std::vector<std::size_t> RuleTableSort::order(std::span<const tolva::RuleRow* const> rows,
                                              const tolva::Locale& locale) {
    if (!collator_ || collatorLocale_ != locale.identifier()) {
        collator_.emplace(QLocale(QString::fromStdString(locale.identifier())));
        collator_->setCaseSensitivity(Qt::CaseInsensitive);
        collator_->setNumericMode(true);
        collatorLocale_ = locale.identifier();
        // Sort keys of one collator can't be compared with another's, so what was made for the
        // former locale goes.
        kept_.clear();
        rankings_ = {};
        forgetColumns();
    }
    // Every key is a column of numbers over the rows, a text its place among the texts, so that
    // the sort compares numbers in neighbouring memory; a new order of the same rows makes only
    // the columns it did not have.
    if (!std::ranges::equal(rows, columnRows_)) {
        // A column's values go by position, so another set or order of rows makes them wrong;
        // collation keys and places, kept by row, survive.
        forgetColumns();
        columnRows_.assign(rows.begin(), rows.end());
    }
    for (const Key& key : keys_) {
        auto& values = columns_[static_cast<std::size_t>(key.field)];
        if (values.empty() && !rows.empty()) values = column(key.field, rows);
    }
    std::vector<std::size_t> positions(rows.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    // Stable, so rows equal in every key stay in the order they came in.
    std::ranges::stable_sort(positions, [&](std::size_t a, std::size_t b) {
        for (const Key& key : keys_) {
            const auto& values = columns_[static_cast<std::size_t>(key.field)];
            // Turning the comparison round, not the finished list, keeps tied rows in that order
            // for descending keys too.
            if (values[a] != values[b]) return key.ascending ? values[a] < values[b] : values[a] > values[b];
        }
        return false;
    });
    return positions;
}

void RuleTableSort::forget(const tolva::RuleRow* row) {
    kept_.erase(row);
    // Its address may come back as another row's.
    forgetColumns();
}

void RuleTableSort::forgetColumns() {
    columnRows_.clear();
    for (auto& values : columns_) values.clear();
}

}  // namespace sentora
