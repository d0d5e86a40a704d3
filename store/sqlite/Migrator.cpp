/*
 * Brings a database up to date by running registered SQL scripts in order, each in a write
 * transaction that also records the script's identifier in a bookkeeping table. That table decides
 * everything later: which migrations are skipped, and whether a file is new, known, foreign or
 * written by a newer version. Registration has to come before both the file check and the
 * migration run, since both compare against the registered list. The check itself only reads, so
 * it can run before anything in the file changes.
 */
#include "sqlite/Migrator.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "foundation/Try.h"
#include "sqlite/DatabasePool.h"

namespace tolva {
namespace {

// The table keeps its implicit rowid, which appliedIdentifiers sorts by to list migrations in the
// order they were recorded.
const std::string createBookkeeping =
    "CREATE TABLE IF NOT EXISTS " + std::string(Migrator::bookkeepingTable) + " (identifier TEXT NOT NULL PRIMARY KEY)";

// Needs the bookkeeping table to exist, or preparing the query fails. Only the presence of a row
// counts.
std::expected<bool, DatabaseError> isRecorded(Connection& connection, std::string_view identifier) {
    auto query = TOLVA_TRY(
        connection.prepare("SELECT 1 FROM " + std::string(Migrator::bookkeepingTable) + " WHERE identifier = ?"));
    query.bindText(1, identifier);
    return query.step();
}

// Has to run in the transaction that ran the migration's SQL, so that neither is kept without the
// other. The primary key refuses a second row for one identifier.
std::expected<void, DatabaseError> record(Connection& connection, std::string_view identifier) {
    auto insert = TOLVA_TRY(
        connection.prepare("INSERT INTO " + std::string(Migrator::bookkeepingTable) + " (identifier) VALUES (?)"));
    insert.bindText(1, identifier);
    return insert.run();
}

}  // namespace

std::expected<void, DatabaseError> Migrator::checkFile(Connection& connection) const {
    // One statement reads one snapshot. Asked apart, the two questions let another process that
    // opens the same new file make its first table between them, and the file would look like
    // another program's.
    auto schema =
        TOLVA_TRY(connection.prepare("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?), "
                                     "EXISTS (SELECT 1 FROM sqlite_master)"));
    schema.bindText(1, bookkeepingTable);
    struct Schema {
        bool recordsMigrations;
        bool holdsAnything;
    };
    const auto found = TOLVA_TRY(schema.firstRow([](const Statement& row) {
        return Schema{row.int64(0) != 0, row.int64(1) != 0};
    }));
    // A file with only a table "notes" gives false and true and is refused as foreign; an empty
    // one gives false and false and passes.
    if (!found || !found->recordsMigrations) {
        if (!found || !found->holdsAnything) return {};  // a new file
        return std::unexpected(DatabaseError{
            DatabaseError::Kind::foreign, 0,
            "the file holds another program's database (it records no migrations of this one); it is left as it is"});
    }
    auto query = TOLVA_TRY(connection.prepare("SELECT identifier FROM " + std::string(bookkeepingTable)));
    // Only recorded identifiers must be registered, not the reverse: with a, b and c registered, a
    // file recording a and b passes, while one recording d is refused. Renaming or removing a
    // registered migration therefore locks out files that already recorded it.
    for (const std::string& identifier : TOLVA_TRY(query.rows([](const Statement& row) { return row.text(0); }))) {
        if (std::ranges::find(migrations_, identifier, &Migration::identifier) != migrations_.end()) continue;
        // Writing to it could drop what the newer version keeps there.
        return std::unexpected(
            DatabaseError{DatabaseError::Kind::newerVersion, 0,
                          "the database was changed by a newer version of the program (migration \"" + identifier +
                              "\" is unknown to this one); it is left as it is"});
    }
    return {};
}

// Identifiers need to be unique: a second migration under the same one would be skipped as already
// recorded.
Migrator& Migrator::registerMigration(std::string identifier, std::string sql) {
    migrations_.push_back({std::move(identifier), std::move(sql)});
    return *this;
}

std::expected<void, DatabaseError> Migrator::migrate(DatabasePool& pool,
                                                     std::optional<std::string_view> lastIdentifier) const {
    auto end = migrations_.end();
    if (lastIdentifier) {
        end = std::ranges::find(migrations_, *lastIdentifier, &Migration::identifier);
        if (end == migrations_.end()) {
            return std::unexpected(
                DatabaseError::sqlite(SQLITE_ERROR, "no migration named " + std::string(*lastIdentifier)));
        }
        // Makes the named migration the last to run: with a, b, c and "b", the end moves to c, so
        // a and b run.
        ++end;
    }
    // Checked again inside the write lock: another process may have changed the file since.
    const auto claimed = pool.write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        TOLVA_TRY(checkFile(connection));
        // Shares the check's transaction, so the file is marked as this program's even when no
        // migration follows.
        return connection.execute(createBookkeeping);
    });
    if (!claimed) return claimed;
    // If the third migration fails, the first two stay committed and the next run resumes at the
    // third.
    for (auto migration = migrations_.begin(); migration != end; ++migration) {
        auto applied = pool.write([&](Connection& connection) -> std::expected<void, DatabaseError> {
            TOLVA_TRY(connection.execute(createBookkeeping));
            // Checked inside the write lock: another process may have just applied it.
            if (TOLVA_TRY(isRecorded(connection, migration->identifier))) return {};
            // The script runs inside an open transaction, so it must not contain its own BEGIN or
            // COMMIT.
            if (auto changed = connection.execute(migration->sql); !changed) {
                auto error = changed.error();
                error.message = "migration " + migration->identifier + ": " + error.message;
                return std::unexpected(std::move(error));
            }
            return record(connection, migration->identifier);
        });
        if (!applied) return applied;
    }
    return {};
}

std::expected<std::vector<std::string>, DatabaseError> Migrator::appliedIdentifiers(DatabasePool& pool) {
    return pool.read([](Connection& connection) -> std::expected<std::vector<std::string>, DatabaseError> {
        auto exists = TOLVA_TRY(connection.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
        exists.bindText(1, bookkeepingTable);
        // A read connection of a file pool cannot create the table, so its absence means an empty
        // list.
        if (!TOLVA_TRY(exists.step())) return std::vector<std::string>();
        auto query = TOLVA_TRY(
            connection.prepare("SELECT identifier FROM " + std::string(bookkeepingTable) + " ORDER BY rowid"));
        return query.rows([](const Statement& row) { return row.text(0); });
    });
}

}  // namespace tolva
