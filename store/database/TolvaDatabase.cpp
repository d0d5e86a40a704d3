#include "database/TolvaDatabase.h"

#include <system_error>

#include "sqlite/Connection.h"

namespace tolva {
namespace {

// The schema, one named migration per change. A later change is a new migration appended to
// the end; these are never edited, since files in the field have recorded them as applied.
Migrator makeMigrator() {
    Migrator migrator;
    migrator.registerMigration("v1", R"sql(
        CREATE TABLE "rules" (
            "id" TEXT PRIMARY KEY NOT NULL,
            "appKey" TEXT,
            "action" TEXT NOT NULL,
            "lifetimeKind" TEXT NOT NULL,
            "enabled" BOOLEAN NOT NULL DEFAULT 1,
            "createdAt" DOUBLE NOT NULL,
            "json" TEXT NOT NULL
        );
        CREATE INDEX "rules_appKey" ON "rules"("appKey");
        CREATE TABLE "settings" (
            "key" TEXT PRIMARY KEY NOT NULL,
            "value" TEXT NOT NULL
        );
        CREATE TABLE "flow_log" (
            "rowid" INTEGER PRIMARY KEY AUTOINCREMENT,
            "timestamp" DOUBLE NOT NULL,
            "json" TEXT NOT NULL
        );
        CREATE INDEX "flow_log_timestamp" ON "flow_log"("timestamp");
    )sql");
    migrator.registerMigration("v2-rule-usage", R"sql(
        CREATE TABLE "rule_usage" (
            "ruleID" TEXT PRIMARY KEY NOT NULL,
            "hits" INTEGER NOT NULL DEFAULT 0,
            "lastUsed" DOUBLE NOT NULL
        );
    )sql");
    migrator.registerMigration("v3-traffic", R"sql(
        CREATE TABLE "traffic" (
            "bucket" INTEGER NOT NULL,
            "span" INTEGER NOT NULL,
            "appKey" TEXT NOT NULL,
            "bytesIn" INTEGER NOT NULL DEFAULT 0,
            "bytesOut" INTEGER NOT NULL DEFAULT 0,
            "flows" INTEGER NOT NULL DEFAULT 0,
            "blocked" INTEGER NOT NULL DEFAULT 0,
            PRIMARY KEY ("bucket", "span", "appKey")
        );
        CREATE INDEX "traffic_bucket" ON "traffic"("bucket");
    )sql");
    migrator.registerMigration("v4-host-traffic", R"sql(
        CREATE TABLE "host_traffic" (
            "bucket" INTEGER NOT NULL,
            "appKey" TEXT NOT NULL,
            "host" TEXT NOT NULL,
            "country" TEXT,
            "org" TEXT,
            "bytesIn" INTEGER NOT NULL DEFAULT 0,
            "bytesOut" INTEGER NOT NULL DEFAULT 0,
            "flows" INTEGER NOT NULL DEFAULT 0,
            "blocked" INTEGER NOT NULL DEFAULT 0,
            PRIMARY KEY ("bucket", "appKey", "host")
        );
    )sql");
    // The rules are read back whole, in creation order, after every change: without this index
    // each read sorted every row, JSON and all, through temporary files.
    migrator.registerMigration("v5-rules-order", R"sql(
        CREATE INDEX "rules_createdAt" ON "rules"("createdAt", "id");
    )sql");
    // The traffic of each quarter hour, kept by the writer as it writes the rows, so that a week
    // of them is read without adding up every row; filled once from the rows already stored.
    // Each counter is summed in two halves so that no SUM can overflow (which would fail the
    // open); the joined sum turns to a real on overflow and is held at the largest count.
    migrator.registerMigration("v6-traffic-quarters", R"sql(
        CREATE TABLE "traffic_quarters" (
            "bucket" INTEGER PRIMARY KEY NOT NULL,
            "bytesIn" INTEGER NOT NULL DEFAULT 0,
            "bytesOut" INTEGER NOT NULL DEFAULT 0,
            "flows" INTEGER NOT NULL DEFAULT 0,
            "blocked" INTEGER NOT NULL DEFAULT 0
        );
        INSERT INTO "traffic_quarters" ("bucket", "bytesIn", "bytesOut", "flows", "blocked")
        SELECT (bucket / 900) * 900,
            MIN(SUM(bytesIn >> 32) * 4294967296 + SUM(bytesIn & 4294967295), 9223372036854775807),
            MIN(SUM(bytesOut >> 32) * 4294967296 + SUM(bytesOut & 4294967295), 9223372036854775807),
            MIN(SUM(flows >> 32) * 4294967296 + SUM(flows & 4294967295), 9223372036854775807),
            MIN(SUM(blocked >> 32) * 4294967296 + SUM(blocked & 4294967295), 9223372036854775807)
        FROM "traffic" GROUP BY bucket / 900;
    )sql");
    return migrator;
}

}  // namespace

const Migrator& TolvaDatabase::migrator() {
    static const Migrator schema = makeMigrator();
    return schema;
}

std::expected<std::filesystem::path, DatabaseError> TolvaDatabase::defaultURL() {
    return defaultURL(platform::AppGroupContainer::current(), platform::UserFolders::current());
}

std::expected<std::filesystem::path, DatabaseError> TolvaDatabase::defaultURL(
    const platform::AppGroupContainer& container, const platform::UserFolders& userFolders) {
    std::filesystem::path folder;
    if (auto shared = container.url()) {
        folder = *shared;
    } else {
        auto support = userFolders.applicationSupport();
        if (!support) return std::unexpected(DatabaseError::file(support.error(), "no folder for user data"));
        folder = *support / fallbackFolderName;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(DatabaseError::file(error, "cannot create " + folder.string()));
    return folder / fileName;
}

DatabasePool::Configuration TolvaDatabase::poolConfiguration(const Options& options) {
    DatabasePool::Configuration configuration;
    configuration.prepareConnection =
        [library = options.sqliteVecLibrary](Connection& connection) -> std::expected<void, DatabaseError> {
        // The schema declares no foreign keys; enforcement is on for any that come later.
        TOLVA_TRY(connection.execute("PRAGMA foreign_keys = ON"));
        return SqliteVec::registerOn(connection, library);
    };
    configuration.acceptFile = [](Connection& connection) { return migrator().checkFile(connection); };
    return configuration;
}

std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> TolvaDatabase::open(const std::filesystem::path& url) {
    return open(url, Options{});
}

std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> TolvaDatabase::inMemory() { return inMemory(Options{}); }

std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> TolvaDatabase::open(const std::filesystem::path& url,
                                                                                 const Options& options) {
    return migrated(DatabasePool::open(url, poolConfiguration(options)));
}

std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> TolvaDatabase::inMemory(const Options& options) {
    return migrated(DatabasePool::inMemory(poolConfiguration(options)));
}

std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> TolvaDatabase::migrated(
    std::expected<std::unique_ptr<DatabasePool>, DatabaseError> pool) {
    auto opened = TOLVA_TRY(std::move(pool));
    TOLVA_TRY(migrator().migrate(*opened));
    return std::shared_ptr<TolvaDatabase>(new TolvaDatabase(std::move(opened)));
}

TolvaDatabase::TolvaDatabase(std::unique_ptr<DatabasePool> pool) : pool_(std::move(pool)) {}

}  // namespace tolva
