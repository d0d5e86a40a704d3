#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite/DatabaseError.h"

namespace tolva {

class Connection;
class DatabasePool;

// An ordered list of named schema changes. Each is applied at most once per file, in order,
// inside its own write transaction; the names of applied ones are recorded in a bookkeeping
// table of the same file, so every open applies only what is missing (and two processes
// opening a new file at once do not both apply one).
class Migrator {
public:
    static constexpr std::string_view bookkeepingTable = "tolva_migrations";

    struct Migration {
        std::string identifier;
        std::string sql;  // one or more statements
    };

    // Appends a migration; later schema changes are appended, never edited.
    Migrator& registerMigration(std::string identifier, std::string sql);
    const std::vector<Migration>& migrations() const { return migrations_; }

    // Applies the migrations not yet recorded, stopping after `lastIdentifier` when one is given
    // (an identifier this migrator does not hold is an error). A file refused by `checkFile` is
    // left as it is.
    std::expected<void, DatabaseError> migrate(DatabasePool& pool,
                                               std::optional<std::string_view> lastIdentifier = std::nullopt) const;

    // Whether these migrations may change the file of `connection`, which only reads it: a file
    // that records a migration they do not hold was written by a newer version (newerVersion); a
    // file with a schema but no record of migrations is another program's (foreign).
    std::expected<void, DatabaseError> checkFile(Connection& connection) const;

    // The recorded identifiers, in the order they were applied.
    static std::expected<std::vector<std::string>, DatabaseError> appliedIdentifiers(DatabasePool& pool);

private:
    std::vector<Migration> migrations_;
};

}  // namespace tolva
