#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "sqlite/DatabaseError.h"
#include "sqlite/Statement.h"

struct sqlite3;

namespace tolva {

// One SQLite connection, used by one thread at a time (the pool hands it out).
class Connection {
public:
    enum class Mode { readWriteCreate, readWrite };

    // Opens the file at `path` (":memory:" for a private in-memory database); a path through a
    // symbolic link is refused.
    static std::expected<Connection, DatabaseError> open(const std::string& path, Mode mode);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    // Runs one or more statements that return no rows.
    std::expected<void, DatabaseError> execute(std::string_view sql);
    std::expected<Statement, DatabaseError> prepare(std::string_view sql);

    void setBusyTimeout(std::chrono::milliseconds timeout);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;
    std::int64_t lastInsertRowID() const;

    sqlite3* handle() const { return handle_; }

private:
    explicit Connection(sqlite3* handle) : handle_(handle) {}

    sqlite3* handle_ = nullptr;
};

}  // namespace tolva
