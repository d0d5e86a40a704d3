#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite/DatabaseError.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tolva {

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
    // Steps through every result row, calling `onRow(*this)` for each.
    template <class OnRow>
    std::expected<void, DatabaseError> forEachRow(OnRow&& onRow) {
        while (true) {
            const auto row = step();
            if (!row) return std::unexpected(row.error());
            if (!*row) return {};
            onRow(*this);
        }
    }
    // Makes the statement ready to run again with new parameters.
    void reset();

    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::vector<std::uint8_t> blob(int column) const;

private:
    friend class Connection;
    Statement(sqlite3* connection, sqlite3_stmt* statement) : connection_(connection), statement_(statement) {}
    Statement& noteBinding(int result);

    sqlite3* connection_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    int bindingResult_ = 0;
};

}  // namespace tolva
