#include "sqlite/DatabasePool.h"

#include <sqlite3.h>

#include <utility>

namespace tolva {
namespace {

// The journal mode the connection reports after asking for `mode` (or just reading it).
std::expected<std::string, DatabaseError> journalMode(Connection& connection, std::string_view statement) {
    auto query = connection.prepare(statement);
    if (!query) return std::unexpected(query.error());
    const auto row = query->step();
    if (!row) return std::unexpected(row.error());
    return *row ? query->text(0) : std::string();
}

}  // namespace

DatabasePool::DatabasePool(std::string path, Configuration configuration, bool inMemory)
    : path_(std::move(path)), configuration_(std::move(configuration)), inMemory_(inMemory) {}

DatabasePool::~DatabasePool() = default;

std::expected<std::unique_ptr<DatabasePool>, DatabaseError> DatabasePool::open(const std::filesystem::path& file,
                                                                               Configuration configuration) {
    std::unique_ptr<DatabasePool> pool(new DatabasePool(file.string(), std::move(configuration), false));
    auto writer = pool->makeConnection(Connection::Mode::readWriteCreate, false);
    if (!writer) return std::unexpected(writer.error());
    // The journal mode is stored in the file, so only a new file (or one made elsewhere) changes.
    auto mode = journalMode(*writer, "PRAGMA journal_mode");
    if (mode && *mode != "wal") mode = journalMode(*writer, "PRAGMA journal_mode = WAL");
    if (!mode) return std::unexpected(mode.error());
    if (*mode != "wal") return std::unexpected(DatabaseError::sqlite(SQLITE_ERROR, "write-ahead logging unavailable"));
    pool->writer_ = std::make_unique<Connection>(std::move(*writer));
    return pool;
}

std::expected<std::unique_ptr<DatabasePool>, DatabaseError> DatabasePool::inMemory(Configuration configuration) {
    std::unique_ptr<DatabasePool> pool(new DatabasePool(":memory:", std::move(configuration), true));
    auto connection = pool->makeConnection(Connection::Mode::readWriteCreate, false);
    if (!connection) return std::unexpected(connection.error());
    pool->writer_ = std::make_unique<Connection>(std::move(*connection));
    return pool;
}

std::expected<Connection, DatabaseError> DatabasePool::makeConnection(Connection::Mode mode, bool readOnly) const {
    auto connection = Connection::open(path_, mode);
    if (!connection) return connection;
    connection->setBusyTimeout(configuration_.busyTimeout);
    if (readOnly) {
        if (auto set = connection->execute("PRAGMA query_only = 1"); !set) return std::unexpected(set.error());
    }
    if (configuration_.prepareConnection) {
        if (auto prepared = configuration_.prepareConnection(*connection); !prepared) {
            return std::unexpected(prepared.error());
        }
    }
    return connection;
}

std::expected<DatabasePool::ReaderLease, DatabaseError> DatabasePool::leaseReader() {
    if (inMemory_) return ReaderLease(std::unique_lock(writerMutex_), *writer_);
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
