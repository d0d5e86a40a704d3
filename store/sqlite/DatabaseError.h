#pragma once

#include <string>
#include <system_error>

struct sqlite3;

namespace tolva {

// Why a database operation failed: SQLite's result code and message, a record that could not
// be encoded or decoded, a folder or file that could not be made, a file written by a newer
// version of the program, or another program's database.
struct DatabaseError {
    enum class Kind { sqlite, coding, file, newerVersion, foreign };

    Kind kind = Kind::sqlite;
    // SQLite's extended result code (SQLITE_FULL for a full disk, however SQLite met it), or the
    // errno of a file failure; 0 otherwise
    int code = 0;
    std::string message;

    static DatabaseError sqlite(int code, std::string message) { return {Kind::sqlite, code, std::move(message)}; }
    // The error `result` of the last call on `connection`, with its message.
    static DatabaseError ofConnection(sqlite3* connection, int result);
    static DatabaseError coding(std::string message) { return {Kind::coding, 0, std::move(message)}; }
    static DatabaseError file(const std::error_code& error, const std::string& context) {
        return {Kind::file, error.value(), context + ": " + error.message()};
    }

    friend bool operator==(const DatabaseError&, const DatabaseError&) = default;
};

}  // namespace tolva
