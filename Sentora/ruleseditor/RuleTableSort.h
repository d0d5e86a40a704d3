#pragma once

#include <QCollator>
#include <array>
#include <cstddef>
#include <cstdint>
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
    // digit runs by their value; numbers and dates by value. A row's collation keys, and its place
    // among the rows in each text field, are kept for the next sort until the row is forgotten.
    std::vector<std::size_t> order(std::span<const tolva::RuleRow* const> rows, const tolva::Locale& locale);
    // A row that is about to go: its kept keys go with it.
    void forget(const tolva::RuleRow* row);

private:
    static constexpr std::size_t fieldCount = static_cast<std::size_t>(Field::created) + 1;
    // A row's place in a text field among the rows ranked with it (equal texts share one), valid
    // while the field's ranking is the one it was given in.
    struct Rank {
        std::uint64_t ranking = 0;
        std::uint32_t place = 0;
    };
    struct RowKeys {
        std::array<std::optional<QCollatorSortKey>, fieldCount> collation;
        std::array<Rank, fieldCount> ranks;
    };
    // Gives every row of `rows` its place in the text field `field`, in a new ranking.
    void rank(Field field, std::span<const tolva::RuleRow* const> rows, std::span<RowKeys* const> keys);
    // What `rows` sort by in `field`, in ascending order.
    std::vector<double> column(Field field, std::span<const tolva::RuleRow* const> rows);
    void forgetColumns();

    std::vector<Key> keys_;
    std::string collatorLocale_;
    std::optional<QCollator> collator_;
    std::unordered_map<const tolva::RuleRow*, RowKeys> kept_;
    std::array<std::uint64_t, fieldCount> rankings_{};  // the current ranking of each field; 0: none yet
    // The rows last sorted and each field's column over them, empty until a sort needs it.
    std::vector<const tolva::RuleRow*> columnRows_;
    std::array<std::vector<double>, fieldCount> columns_;
};

}  // namespace sentora
