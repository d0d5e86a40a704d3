#pragma once

#include <string>
#include <system_error>

namespace tolva {

// Why a database operation failed: SQLite's result code and message, a record that could not
// be encoded or decoded, or a folder or file that could not be made.
struct DatabaseError {
    enum class Kind { sqlite, coding, file };

    Kind kind = Kind::sqlite;
    int code = 0;  // SQLite's result code, or the errno of a file failure; 0 for coding failures
    std::string message;

    static DatabaseError sqlite(int code, std::string message) { return {Kind::sqlite, code, std::move(message)}; }
    static DatabaseError coding(std::string message) { return {Kind::coding, 0, std::move(message)}; }
    static DatabaseError file(const std::error_code& error, const std::string& context) {
        return {Kind::file, error.value(), context + ": " + error.message()};
    }

    friend bool operator==(const DatabaseError&, const DatabaseError&) = default;
};

}  // namespace tolva
