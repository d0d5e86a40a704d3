#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "StoreTestSupport.h"
#include "sqlite/DatabasePool.h"
#include "sqlite/Migrator.h"

namespace tolva {
namespace {

using testing::TemporaryFolder;

std::unique_ptr<DatabasePool> openPool(const std::filesystem::path& file) {
    auto pool = DatabasePool::open(file, {});
    if (!pool) ADD_FAILURE() << pool.error().message;
    return pool ? std::move(*pool) : nullptr;
}

std::expected<std::int64_t, DatabaseError> countRows(DatabasePool& pool) {
    return pool.read([](Connection& connection) -> std::expected<std::int64_t, DatabaseError> {
        auto query = TOLVA_TRY(connection.prepare("SELECT count(*) FROM t"));
        return TOLVA_TRY(query.firstRow([](const Statement& row) { return row.int64(0); })).value_or(0);
    });
}

TEST(DatabasePool, FailedWriteLeavesNothingOfItselfAndReturnsTheError) {
    TemporaryFolder folder;
    auto pool = openPool(folder / "db.sqlite");
    ASSERT_TRUE(pool);
    ASSERT_TRUE(pool->write([](Connection& c) { return c.execute("CREATE TABLE t (x INTEGER NOT NULL)"); }));

    const auto failed = pool->write([](Connection& c) -> std::expected<void, DatabaseError> {
        if (auto first = c.execute("INSERT INTO t VALUES (1)"); !first) return first;
        return c.execute("INSERT INTO t VALUES (NULL)");
    });
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("NOT NULL"), std::string::npos) << failed.error().message;
    EXPECT_EQ(countRows(*pool), 0);

    // The writer is usable again afterwards.
    ASSERT_TRUE(pool->write([](Connection& c) { return c.execute("INSERT INTO t VALUES (2)"); }));
    EXPECT_EQ(countRows(*pool), 1);
}

TEST(DatabasePool, ReadsRunDuringAWriteAndSeeTheLastCommittedState) {
    TemporaryFolder folder;
    auto pool = openPool(folder / "db.sqlite");
    ASSERT_TRUE(pool);
    ASSERT_TRUE(pool->write([](Connection& c) { return c.execute("CREATE TABLE t (x); INSERT INTO t VALUES (1)"); }));

    std::promise<void> inserted;
    std::promise<void> readDone;
    std::thread writer([&] {
        (void)pool->write([&](Connection& c) -> std::expected<void, DatabaseError> {
            auto result = c.execute("INSERT INTO t VALUES (2)");
            inserted.set_value();
            readDone.get_future().wait();
            return result;
        });
    });
    inserted.get_future().wait();
    EXPECT_EQ(countRows(*pool), 1);  // would hang here if readers waited for the writer
    readDone.set_value();
    writer.join();
    EXPECT_EQ(countRows(*pool), 2);
}

TEST(Migrator, AppliesEachMigrationOnceInOrderAndStopsAtAFailure) {
    TemporaryFolder folder;
    auto pool = openPool(folder / "db.sqlite");
    ASSERT_TRUE(pool);
    Migrator migrator;
    migrator.registerMigration("one", "CREATE TABLE a (x)")
        .registerMigration("two", "CREATE TABLE b (x); CREATE TABLE broken (")
        .registerMigration("three", "CREATE TABLE c (x)");

    const auto failed = migrator.migrate(*pool);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().message.find("migration two"), std::string::npos) << failed.error().message;
    EXPECT_EQ(Migrator::appliedIdentifiers(*pool), (std::vector<std::string>{"one"}));
    EXPECT_EQ(
        testing::sqliteShell(folder / "db.sqlite", "SELECT name FROM sqlite_master WHERE name IN ('a', 'b', 'c');"),
        "a\n");

    Migrator mended;
    mended.registerMigration("one", "CREATE TABLE a (x)")
        .registerMigration("two", "CREATE TABLE b (x)")
        .registerMigration("three", "CREATE TABLE c (x)");
    ASSERT_TRUE(mended.migrate(*pool, "two"));
    EXPECT_EQ(Migrator::appliedIdentifiers(*pool), (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(mended.migrate(*pool));
    ASSERT_TRUE(mended.migrate(*pool));
    EXPECT_EQ(Migrator::appliedIdentifiers(*pool), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_FALSE(mended.migrate(*pool, "four"));
}

}  // namespace
}  // namespace tolva
