#include "sqlite/DatabasePool.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace tolva {
namespace {

// The journal mode the connection reports after asking for `mode` (or just reading it).
std::expected<std::string, DatabaseError> journalMode(Connection& connection, std::string_view statement) {
    auto query = TOLVA_TRY(connection.prepare(statement));
    return TOLVA_TRY(query.firstRow([](const Statement& row) { return row.text(0); })).value_or(std::string());
}

bool isBusy(const DatabaseError& error) {
    return error.kind == DatabaseError::Kind::sqlite && (error.code & 0xFF) == SQLITE_BUSY;
}

// Puts the file in write-ahead-log mode. Switching a new file upgrades a lock, where SQLite calls
// no busy handler: when another process opens the same new file at that moment the switch fails
// at once as "locked". So a busy switch is tried again, re-reading the mode that the other
// process may just have set, until the busy time-out has passed.
std::expected<void, DatabaseError> switchToWAL(Connection& writer, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::chrono::milliseconds pause{1};
    for (;;) {
        auto mode = journalMode(writer, "PRAGMA journal_mode");
        if (mode && *mode != "wal") mode = journalMode(writer, "PRAGMA journal_mode = WAL");
        if (mode && *mode == "wal") return {};
        if (mode) return std::unexpected(DatabaseError::sqlite(SQLITE_ERROR, "write-ahead logging unavailable"));
        if (!isBusy(mode.error()) || std::chrono::steady_clock::now() >= deadline) {
            return std::unexpected(mode.error());
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds{50});
    }
}

// SQLite checkpoints the log by itself once it holds this many pages (its own default).
constexpr int autoCheckpointPages = 1000;

// Copies the log into the database file and empties it, without waiting: not for the write lock
// (which another process may hold), nor for the readers that still use the log. What cannot be
// done now is left for a later try; a passive copy of what the readers allow is made either way.
void emptyLogIfUnused(sqlite3* database, const char* name, std::chrono::milliseconds busyTimeout) {
    sqlite3_busy_handler(database, nullptr, nullptr);
    sqlite3_wal_checkpoint_v2(database, name, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(database, static_cast<int>(busyTimeout.count()));
}

// Runs after each commit of the writer, with the pages the log now holds. SQLite starts the log
// over only at a moment when no reader uses it; with the readers of two busy processes always
// overlapping, that moment never comes by itself and the log grows without bound. Past the limit
// new reads step aside (DatabasePool::stepAsideForLog) so that the moment comes, and every commit
// tries to empty the log then; no writer ever waits for a reader.
int keepLogBounded(void* context, sqlite3* database, const char* name, int pages) {
    const auto& bound = *static_cast<const DatabasePool::LogBound*>(context);
    if (pages >= bound.limitPages) {
        emptyLogIfUnused(database, name, bound.busyTimeout);
    } else if (pages >= autoCheckpointPages) {
        sqlite3_wal_checkpoint_v2(database, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    return SQLITE_OK;
}

}  // namespace

DatabasePool::DatabasePool(std::string path, Configuration configuration, bool inMemory)
    : path_(std::move(path)), logPath_(path_ + "-wal"), configuration_(std::move(configuration)), inMemory_(inMemory) {}

DatabasePool::~DatabasePool() = default;

std::expected<std::unique_ptr<DatabasePool>, DatabaseError> DatabasePool::open(const std::filesystem::path& file,
                                                                               Configuration configuration) {
    // The folders on the way may be links (a moved /var/lib); the file itself may not. A shared
    // folder that others may write to could hold a link that has its reader, perhaps root, make
    // or change a file wherever it points; SQLite opens the resolved path without following one.
    std::error_code error;
    const auto folder = std::filesystem::canonical(file.has_parent_path() ? file.parent_path() : ".", error);
    if (error) return std::unexpected(DatabaseError::file(error, "cannot find the folder of " + file.string()));
    const auto path = folder / file.filename();
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        return std::unexpected(DatabaseError::file(std::make_error_code(std::errc::too_many_symbolic_link_levels),
                                                   path.string() + " is a symbolic link, not a database: not opened"));
    }
    std::unique_ptr<DatabasePool> pool(new DatabasePool(path.string(), std::move(configuration), false));
    auto writer = TOLVA_TRY(pool->makeConnection(Connection::Mode::readWriteCreate, false));
    if (pool->configuration_.acceptFile) TOLVA_TRY(pool->configuration_.acceptFile(writer));
    // The journal mode is stored in the file, so only a new file (or one made elsewhere) changes.
    TOLVA_TRY(switchToWAL(writer, pool->configuration_.busyTimeout));
    // Without a limit the log keeps the size of the largest transaction it ever held.
    TOLVA_TRY(writer.execute("PRAGMA journal_size_limit = " + std::to_string(walSizeLimit)));
    auto pageSize = TOLVA_TRY(writer.prepare("PRAGMA page_size"));
    const auto bytesPerPage = TOLVA_TRY(pageSize.firstRow([](const Statement& row) { return row.int64(0); }));
    pool->logBound_.limitPages =
        static_cast<int>(walSizeLimit / std::max<std::int64_t>(bytesPerPage.value_or(4096), 512));
    pool->logBound_.busyTimeout = pool->configuration_.busyTimeout;
    sqlite3_wal_hook(writer.handle(), keepLogBounded, &pool->logBound_);
    pool->writer_ = std::make_unique<Connection>(std::move(writer));
    return pool;
}

std::expected<std::unique_ptr<DatabasePool>, DatabaseError> DatabasePool::inMemory(Configuration configuration) {
    std::unique_ptr<DatabasePool> pool(new DatabasePool(":memory:", std::move(configuration), true));
    pool->writer_ =
        std::make_unique<Connection>(TOLVA_TRY(pool->makeConnection(Connection::Mode::readWriteCreate, false)));
    return pool;
}

std::expected<Connection, DatabaseError> DatabasePool::makeConnection(Connection::Mode mode, bool readOnly) const {
    auto connection = TOLVA_TRY(Connection::open(path_, mode));
    connection.setBusyTimeout(configuration_.busyTimeout);
    if (readOnly) TOLVA_TRY(connection.execute("PRAGMA query_only = 1"));
    if (configuration_.prepareConnection) TOLVA_TRY(configuration_.prepareConnection(connection));
    return connection;
}

bool DatabasePool::logPastLimit() const {
    struct stat log {};
    return ::stat(logPath_.c_str(), &log) == 0 && log.st_size > walSizeLimit;
}

void DatabasePool::stepAsideForLog() {
    const auto now = std::chrono::steady_clock::now();
    if (now.time_since_epoch().count() < readsPassUntil_.load(std::memory_order_relaxed)) return;
    const auto deadline = now + logWaitLimit;
    auto nextTry = now;
    while (logPastLimit()) {
        const auto time = std::chrono::steady_clock::now();
        if (time >= deadline) {
            // A reader that holds the log for long keeps it from being emptied whatever the others
            // do: reads pass for a while rather than each waiting in vain.
            readsPassUntil_.store((deadline + logWaitLimit).time_since_epoch().count(), std::memory_order_relaxed);
            return;
        }
        // With no write coming, a waiting reader empties the log itself once the others have left
        // it; not at every look, as each try takes the write lock for a moment.
        if (time >= nextTry) {
            nextTry = time + logTryInterval;
            if (std::unique_lock writer(writerMutex_, std::try_to_lock); writer) {
                emptyLogIfUnused(writer_->handle(), "main", configuration_.busyTimeout);
            }
        }
        std::this_thread::sleep_for(logPollInterval);
    }
}

std::expected<DatabasePool::ReaderLease, DatabaseError> DatabasePool::leaseReader() {
    if (inMemory_) return ReaderLease(std::unique_lock(writerMutex_), *writer_);
    stepAsideForLog();
    std::unique_lock lock(readersMutex_);
    readerReturned_.wait(lock,
                         [&] { return !idleReaders_.empty() || openReaderCount_ < configuration_.maximumReaderCount; });
    if (!idleReaders_.empty()) {
        auto reader = std::move(idleReaders_.back());
        idleReaders_.pop_back();
        return ReaderLease(*this, std::move(reader));
    }
    // A new reader is opened outside the lock: its set-up loads the vector extension.
    ++openReaderCount_;
    lock.unlock();
    auto connection = makeConnection(Connection::Mode::readWrite, true);
    if (!connection) {
        lock.lock();
        --openReaderCount_;
        readerReturned_.notify_one();
        return std::unexpected(connection.error());
    }
    return ReaderLease(*this, std::make_unique<Connection>(std::move(*connection)));
}

void DatabasePool::giveBack(std::unique_ptr<Connection> reader) {
    {
        std::lock_guard lock(readersMutex_);
        idleReaders_.push_back(std::move(reader));
    }
    readerReturned_.notify_one();
}

std::expected<void, DatabaseError> DatabasePool::begin(Connection& connection, std::string_view statement) {
    return connection.execute(statement);
}

std::expected<void, DatabaseError> DatabasePool::commit(Connection& connection) { return connection.execute("COMMIT"); }

void DatabasePool::rollbackIfOpen(Connection& connection) {
    if (!sqlite3_get_autocommit(connection.handle())) (void)connection.execute("ROLLBACK");
}

DatabasePool::ReaderLease::ReaderLease(DatabasePool& pool, std::unique_ptr<Connection> reader)
    : pool_(&pool), reader_(std::move(reader)), connection_(reader_.get()) {}

DatabasePool::ReaderLease::ReaderLease(std::unique_lock<std::mutex> writerLock, Connection& writer)
    : writerLock_(std::move(writerLock)), connection_(&writer) {}

DatabasePool::ReaderLease::~ReaderLease() {
    if (pool_ && reader_) pool_->giveBack(std::move(reader_));
}

}  // namespace tolva
