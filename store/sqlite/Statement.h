#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "foundation/Try.h"
#include "sqlite/DatabaseError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tolva {

class Statement;

namespace statementDetail {
template <class T>
struct RowValue {
    using type = T;
    static constexpr bool leavesOut = false;
};
template <class T>
struct RowValue<std::optional<T>> {
    using type = T;
    static constexpr bool leavesOut = true;
};
}  // namespace statementDetail

// What `Statement::rows` lists for a row reader: its result, or the value inside its optional.
template <class ReadRow>
using RowValue = typename statementDetail::RowValue<std::invoke_result_t<ReadRow&, const Statement&>>::type;

// One prepared SQL statement of a connection. Parameters are numbered from 1, result columns
// from 0. A binding failure is kept and reported by the next step, so call sites can bind a
// whole row and check once.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bindInt64(int index, std::int64_t value);
    Statement& bindDouble(int index, double value);
    Statement& bindText(int index, std::string_view text);                           // copied by SQLite
    Statement& bindOptionalText(int index, const std::optional<std::string>& text);  // NULL when absent
    Statement& bindBlob(int index, std::span<const std::uint8_t> bytes);             // copied by SQLite
    Statement& bindNull(int index);

    // Runs one step: true when a result row is ready, false when the statement is done.
    std::expected<bool, DatabaseError> step();
    // Runs the statement to its end, ignoring result rows.
    std::expected<void, DatabaseError> run();

    // Reads every result row with `readRow(const Statement&)`, in order. A reader that gives a
    // std::optional leaves out the rows it gives nothing for.
    template <class ReadRow>
    auto rows(ReadRow&& readRow) -> std::expected<std::vector<RowValue<ReadRow>>, DatabaseError>;
    // The first result row read with `readRow`; nothing when there is no row.
    template <class ReadRow>
    auto firstRow(ReadRow&& readRow)
        -> std::expected<std::optional<std::invoke_result_t<ReadRow&, const Statement&>>, DatabaseError>;

    // Makes the statement ready to run again with new parameters.
    void reset();

    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    // The same text where SQLite keeps it: valid until the statement steps, resets or goes.
    std::string_view textView(int column) const;
    std::optional<std::string> optionalText(int column) const;  // absent for NULL
    std::vector<std::uint8_t> blob(int column) const;

private:
    friend class Connection;
    Statement(sqlite3* connection, sqlite3_stmt* statement) : connection_(connection), statement_(statement) {}
    Statement& noteBinding(int result);

    sqlite3* connection_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    int bindingResult_ = 0;
};

template <class ReadRow>
auto Statement::rows(ReadRow&& readRow) -> std::expected<std::vector<RowValue<ReadRow>>, DatabaseError> {
    using Read = statementDetail::RowValue<std::invoke_result_t<ReadRow&, const Statement&>>;
    std::vector<RowValue<ReadRow>> values;
    while (TOLVA_TRY(step())) {
        if constexpr (Read::leavesOut) {
            if (auto value = readRow(std::as_const(*this))) values.push_back(std::move(*value));
        } else {
            values.push_back(readRow(std::as_const(*this)));
        }
    }
    return values;
}

template <class ReadRow>
auto Statement::firstRow(ReadRow&& readRow)
    -> std::expected<std::optional<std::invoke_result_t<ReadRow&, const Statement&>>, DatabaseError> {
    if (!TOLVA_TRY(step())) return std::nullopt;
    return readRow(std::as_const(*this));
}

}  // namespace tolva
