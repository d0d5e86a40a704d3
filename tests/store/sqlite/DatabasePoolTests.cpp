#include <gtest/gtest.h>

#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <latch>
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

TEST(DatabasePool, ANewFileOpenedByTwoAtOnceOpensForBoth) {
    // Both switch the new file to write-ahead logging at the same moment; the loser must wait for
    // the winner instead of failing with "database is locked".
    TemporaryFolder folder;
    for (int round = 0; round < 40; ++round) {
        const auto file = folder / ("db" + std::to_string(round) + ".sqlite");
        std::latch start(2);
        std::expected<std::unique_ptr<DatabasePool>, DatabaseError> opened[2];
        std::thread other([&] {
            start.arrive_and_wait();
            opened[1] = DatabasePool::open(file, {});
        });
        start.arrive_and_wait();
        opened[0] = DatabasePool::open(file, {});
        other.join();
        for (const auto& pool : opened) ASSERT_TRUE(pool) << "round " << round << ": " << pool.error().message;
    }
}

std::uintmax_t walSize(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file.string() + "-wal", error);
    return error ? 0 : size;
}

TEST(DatabasePool, TheWriteAheadLogIsCutBackAfterALargeTransaction) {
    TemporaryFolder folder;
    const auto file = folder / "db.sqlite";
    auto pool = openPool(file);
    ASSERT_TRUE(pool);
    ASSERT_TRUE(pool->write([](Connection& c) {
        return c.execute(
            "CREATE TABLE t (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1600) "
            "INSERT INTO t SELECT randomblob(4000) FROM n");
    }));
    // Once the large one is in the database file, the log is emptied.
    EXPECT_LE(walSize(file), static_cast<std::uintmax_t>(DatabasePool::walSizeLimit));
    ASSERT_TRUE(pool->write([](Connection& c) { return c.execute("DELETE FROM t WHERE rowid = 1"); }));
    EXPECT_LE(walSize(file), static_cast<std::uintmax_t>(DatabasePool::walSizeLimit));
}

TEST(DatabasePool, TheWriteAheadLogStaysBoundedWhileReadersOverlap) {
    TemporaryFolder folder;
    const auto file = folder / "db.sqlite";
    auto pool = openPool(file);
    ASSERT_TRUE(pool);
    ASSERT_TRUE(pool->write([](Connection& c) { return c.execute("CREATE TABLE t (x)"); }));
    // Commits need not wait for the disk here: the log is written the same way.
    ASSERT_TRUE(pool->writeWithoutTransaction([](Connection& c) { return c.execute("PRAGMA synchronous = NORMAL"); }));

    // Two readers that always overlap: one of them holds a snapshot at every commit.
    std::atomic<bool> writing = true;
    std::vector<std::thread> readers;
    for (int i = 0; i < 2; ++i) {
        readers.emplace_back([&] {
            while (writing) (void)countRows(*pool);
        });
    }
    // How far past the limit the log gets depends on how long a busy machine keeps a reader
    // inside it; that it is started over again and again does not. A log that readers always
    // overlap is never started over by SQLite itself: it only grows.
    int startsOver = 0;
    std::uintmax_t previous = 0;
    for (int transaction = 0; transaction < 400; ++transaction) {  // some 16 MB in all
        ASSERT_TRUE(pool->write([](Connection& c) {
            return c.execute(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                "INSERT INTO t SELECT randomblob(1000) FROM n");
        }));
        const auto size = walSize(file);
        if (size < previous) ++startsOver;
        previous = size;
    }
    writing = false;
    for (auto& reader : readers) reader.join();
    EXPECT_GE(startsOver, 2) << "16 MB through a log limited to 4 MB";
}

// Emptying the log needs a moment when no reader uses it. A writer that waited for that moment
// would hold the write lock meanwhile, and the writers of other processes would run out of
// patience behind it.
TEST(DatabasePool, AReaderHoldingTheLogMakesNoWriterWait) {
    TemporaryFolder folder;
    const auto file = folder / "db.sqlite";
    DatabasePool::Configuration impatient;
    impatient.busyTimeout = std::chrono::milliseconds(500);
    std::unique_ptr<DatabasePool> writers[2];
    for (auto& writer : writers) {
        auto pool = DatabasePool::open(file, impatient);
        ASSERT_TRUE(pool) << pool.error().message;
        writer = std::move(*pool);
        ASSERT_TRUE(
            writer->writeWithoutTransaction([](Connection& c) { return c.execute("PRAGMA synchronous = NORMAL"); }));
    }
    auto readers = openPool(file);
    ASSERT_TRUE(readers);
    ASSERT_TRUE(writers[0]->write([](Connection& c) { return c.execute("CREATE TABLE t (x)"); }));

    // A reader that keeps its snapshot until the writers are done.
    std::latch reading(1);
    std::atomic<bool> writing = true;
    std::thread reader([&] {
        const auto read = readers->read([&](Connection& connection) -> std::expected<void, DatabaseError> {
            auto query = TOLVA_TRY(connection.prepare("SELECT count(*) FROM t"));
            TOLVA_TRY(query.step());
            reading.count_down();
            while (writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return {};
        });
        EXPECT_TRUE(read) << read.error().message;
    });
    reading.wait();

    // Two writers at once, as two processes' are, past the log's limit twice over.
    std::atomic<int> failures = 0;
    std::vector<std::thread> writerThreads;
    for (auto& writer : writers) {
        writerThreads.emplace_back([&] {
            for (int transaction = 0; transaction < 100 && failures == 0; ++transaction) {
                const auto written = writer->write([](Connection& c) {
                    return c.execute(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
                        "INSERT INTO t SELECT randomblob(1000) FROM n");
                });
                if (!written) {
                    ++failures;
                    ADD_FAILURE() << written.error().message;
                }
            }
        });
    }
    for (auto& thread : writerThreads) thread.join();
    ASSERT_GT(walSize(file), static_cast<std::uintmax_t>(DatabasePool::walSizeLimit));
    writing = false;
    reader.join();
    EXPECT_EQ(failures, 0);

    // Once the reader has left, the next one empties the log, with no write to do it.
    EXPECT_EQ(countRows(*readers), 200 * 40);
    EXPECT_LE(walSize(file), static_cast<std::uintmax_t>(DatabasePool::walSizeLimit));
}

// Runs `body` in a child process that has its own mount namespace with a small file system
// mounted on `folder`; the child's exit status is the result (0 passes, else it printed why).
int inChildWithSmallDisk(const std::filesystem::path& folder, const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=256k") != 0) {
            _exit(77);
        }
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(DatabasePool, AFullDiskIsReportedAsFull) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    TemporaryFolder folder;
    const int result = inChildWithSmallDisk(folder.path(), [&] {
        const auto file = folder / "db.sqlite";
        {
            auto pool = DatabasePool::open(file, {});
            if (!pool || !(*pool)->write([](Connection& c) { return c.execute("CREATE TABLE t (x)"); })) return 3;
        }
        // Filled to the last byte, the file system has no room for the log's shared index.
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && filler.flush()) {
        }
        const auto pool = DatabasePool::open(file, {});
        if (pool) return 4;
        std::fprintf(stderr, "code %d: %s\n", pool.error().code, pool.error().message.c_str());
        return pool.error().code == SQLITE_FULL ? 0 : 5;
    });
    if (result == 77) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(result, 0);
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

// Another process that opens the same new file may make its first tables at any moment of the
// check: the check sees a new file or one that records migrations, never another program's.
TEST(Migrator, ANewFileMigratedMeanwhileByAnotherIsNeverTakenForAForeignOne) {
    Migrator migrator;
    migrator.registerMigration("one", "CREATE TABLE a (x)");
    struct Interruption {
        int atStatement;
        Connection* other;
        int started = 0;
    };
    for (int atStatement = 1; atStatement <= 3; ++atStatement) {
        TemporaryFolder folder;
        const std::string file = (folder / "db.sqlite").string();
        auto checking = Connection::open(file, Connection::Mode::readWriteCreate);
        auto other = Connection::open(file, Connection::Mode::readWrite);
        ASSERT_TRUE(checking && other);
        Interruption interruption{atStatement, &*other};
        // Just as the check's statement number `atStatement` starts, the other one migrates.
        sqlite3_trace_v2(
            checking->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void*, void*) {
                auto& at = *static_cast<Interruption*>(context);
                if (++at.started != at.atStatement) return 0;
                const auto migrated = at.other->execute(
                    "BEGIN IMMEDIATE; CREATE TABLE tolva_migrations (identifier TEXT NOT NULL PRIMARY KEY); "
                    "CREATE TABLE a (x); INSERT INTO tolva_migrations VALUES ('one'); COMMIT");
                EXPECT_TRUE(migrated) << migrated.error().message;
                return 0;
            },
            &interruption);
        const auto checked = migrator.checkFile(*checking);
        EXPECT_TRUE(checked) << "migrated as statement " << atStatement << " started: " << checked.error().message;
    }
}

TEST(Migrator, AFileMigratedByANewerVersionIsRefused) {
    TemporaryFolder folder;
    auto pool = openPool(folder / "db.sqlite");
    ASSERT_TRUE(pool);
    Migrator newer;
    newer.registerMigration("one", "CREATE TABLE a (x)").registerMigration("two", "ALTER TABLE a ADD COLUMN y");
    ASSERT_TRUE(newer.migrate(*pool));

    Migrator older;
    older.registerMigration("one", "CREATE TABLE a (x)");
    const auto refused = older.migrate(*pool);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, DatabaseError::Kind::newerVersion);
    EXPECT_NE(refused.error().message.find("\"two\""), std::string::npos) << refused.error().message;
}

}  // namespace
}  // namespace tolva
