#include "sqlite/Connection.h"

#include <sqlite3.h>

#include <climits>
#include <utility>

namespace tolva {

std::expected<Connection, DatabaseError> Connection::open(const std::string& path, Mode mode) {
    // Each connection is used by one thread at a time, so SQLite's own mutexes are not needed.
    // A symbolic link anywhere in the path is refused (the pool resolves the folders first).
    int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
    if (mode == Mode::readWriteCreate) flags |= SQLITE_OPEN_CREATE;
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        auto error = DatabaseError::ofConnection(handle, result);
        sqlite3_close_v2(handle);
        return std::unexpected(std::move(error));
    }
    sqlite3_extended_result_codes(handle, 1);  // a full disk is told apart from other I/O errors
    return Connection(handle);
}

Connection::Connection(Connection&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

Connection::~Connection() { sqlite3_close_v2(handle_); }

std::expected<void, DatabaseError> Connection::execute(std::string_view sql) {
    // Runs the statements one after another; sqlite3_exec needs a terminated string.
    const std::string text(sql);
    const int result = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, nullptr);
    if (result == SQLITE_OK) return {};
    return std::unexpected(DatabaseError::ofConnection(handle_, result));
}

std::expected<Statement, DatabaseError> Connection::prepare(std::string_view sql) {
    if (sql.size() > INT_MAX) return std::unexpected(DatabaseError::sqlite(SQLITE_TOOBIG, "statement too long"));
    sqlite3_stmt* statement = nullptr;
    const int result = sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (result != SQLITE_OK) return std::unexpected(DatabaseError::ofConnection(handle_, result));
    return Statement(handle_, statement);
}

void Connection::setBusyTimeout(std::chrono::milliseconds timeout) {
    sqlite3_busy_timeout(handle_, static_cast<int>(timeout.count()));
}

std::int64_t Connection::changes() const { return sqlite3_changes64(handle_); }

std::int64_t Connection::lastInsertRowID() const { return sqlite3_last_insert_rowid(handle_); }

}  // namespace tolva
