#include "sqlite/DatabaseError.h"

#include <sqlite3.h>

#include <cerrno>

namespace tolva {

DatabaseError DatabaseError::ofConnection(sqlite3* connection, int result) {
    std::string message = connection ? sqlite3_errmsg(connection) : sqlite3_errstr(result);
    // A full disk met while growing the shared-memory index or syncing comes back as an I/O
    // error; the operating system's error says what it was.
    if ((result & 0xFF) == SQLITE_IOERR && connection && sqlite3_system_errno(connection) == ENOSPC) {
        return sqlite(SQLITE_FULL, std::string(sqlite3_errstr(SQLITE_FULL)) + " (" + message + ")");
    }
    return sqlite(result, std::move(message));
}

}  // namespace tolva
