/*
 * Finds the vector extension's library from the place of the running program and loads it into one
 * SQLite connection.
 */
#include "sqlite/SqliteVec.h"

#include <sqlite3.h>

#include <system_error>

#include "sqlite/Connection.h"

namespace tolva::SqliteVec {

std::filesystem::path bundledLibrary() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Two parent steps strip the program's name and folder, so /opt/tolva/bin/app gives
    // /opt/tolva; an unreadable link falls back to /usr.
    const auto prefix = error ? std::filesystem::path("/usr") : executable.parent_path().parent_path();
    return prefix / "lib" / "tolva" / "vec0.so";
}

std::expected<void, DatabaseError> registerOn(Connection& connection, const std::filesystem::path& library) {
    sqlite3* handle = connection.handle();
    // Enables extension loading for the C call alone, and only for as long as it runs.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 1, nullptr);
    const int result = sqlite3_load_extension(handle, library.c_str(), "sqlite3_vec_init", nullptr);
    // Runs before the result is checked, so a failed load leaves extension loading off too.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    if (result != SQLITE_OK) return std::unexpected(DatabaseError::sqlite(result, "sqlite-vec failed to load"));
    return {};
}

}  // namespace tolva::SqliteVec
