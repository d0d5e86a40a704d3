#pragma once

#include <QCollator>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "locale/Locale.h"
#include "ruleseditor/RuleColumns.h"
#include "wording/RuleRow.h"

namespace sentora {

// The expert table's order: several keys over the rows' sort fields, the first deciding and each
// later one breaking the ties of those before; rows equal under all keys keep the page's order.
class RuleTableSort {
public:
    // The fields of a row the table sorts by; `created` has no column of its own.
    enum class Field {
        quick,
        action,
        app,
        remote,
        dns,
        port,
        direction,
        lifetime,
        profile,
        group,
        hits,
        lastUsed,
        note,
        created
    };
    struct Key {
        Field field;
        bool ascending;
        friend bool operator==(const Key&, const Key&) = default;
    };

    // Newest first.
    RuleTableSort();

    // The field a column sorts by; none for the "On" column.
    static std::optional<Field> fieldOf(RuleColumns::Column column);

    const std::vector<Key>& keys() const { return keys_; }
    // The column of the deciding key, when it has one.
    std::optional<RuleColumns::Column> column() const;

    // A header click: the column's field becomes the first key (ascending), or turns round while it
    // is first. A column without a field changes nothing.
    void click(RuleColumns::Column column);

    // The positions of `rows` in this order. Texts compare as the locale sorts them, ignoring case,
    // digit runs by their value; numbers and dates by value. A row's collation keys are kept for
    // the next sort until the row is forgotten.
    std::vector<std::size_t> order(std::span<const tolva::RuleRow* const> rows, const tolva::Locale& locale);
    // A row that is about to go: its kept keys go with it.
    void forget(const tolva::RuleRow* row) { collationKeys_.erase(row); }

private:
    static constexpr std::size_t fieldCount = static_cast<std::size_t>(Field::created) + 1;
    using RowKeys = std::array<std::optional<QCollatorSortKey>, fieldCount>;

    std::vector<Key> keys_;
    std::string collatorLocale_;
    std::optional<QCollator> collator_;
    std::unordered_map<const tolva::RuleRow*, RowKeys> collationKeys_;
};

}  // namespace sentora
