#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/Try.h"
#include "sqlite/Connection.h"
#include "sqlite/DatabaseError.h"

namespace tolva {

// The connections of one process to one database file: a single writer and up to a few readers,
// in write-ahead-log mode, so that reads run at once on their own snapshots while writes take
// turns. The in-memory variant has one connection that reads and writes take in turn.
//
// `read` and `write` run a body on a connection inside one transaction. The body returns
// std::expected<T, DatabaseError>: a value commits, an error rolls everything back and is
// returned. A write holds SQLite's write lock for the whole body (BEGIN IMMEDIATE), so it never
// fails half-way for want of the lock; the busy time-out covers waiting for another process.
class DatabasePool {
public:
    using ConnectionSetup = std::function<std::expected<void, DatabaseError>(Connection&)>;

    struct Configuration {
        ConnectionSetup prepareConnection;  // run on every new connection before it is used
        // Run on the first connection before the file is changed in any way (its journal mode
        // included): an error refuses the file and leaves it as it was.
        ConnectionSetup acceptFile;
        std::size_t maximumReaderCount = 4;
        std::chrono::milliseconds busyTimeout{10'000};
    };

    // The bytes the write-ahead log is cut back to once its content is in the database file. A
    // log that grows past them while readers use it is emptied as soon as they have left it: new
    // reads wait for that (at most `logWaitLimit`), writes never do.
    static constexpr std::int64_t walSizeLimit = 4 * 1024 * 1024;
    static constexpr std::chrono::milliseconds logWaitLimit{3'000};

    // What the writer's commit hook needs to keep the log bounded.
    struct LogBound {
        int limitPages = 0;  // walSizeLimit in pages
        std::chrono::milliseconds busyTimeout{};
    };

    // Opens (and creates when missing) the file and its writer connection.
    static std::expected<std::unique_ptr<DatabasePool>, DatabaseError> open(const std::filesystem::path& file,
                                                                            Configuration configuration);
    // A private database in memory; every pool made this way is a separate database.
    static std::expected<std::unique_ptr<DatabasePool>, DatabaseError> inMemory(Configuration configuration);

    DatabasePool(const DatabasePool&) = delete;
    DatabasePool& operator=(const DatabasePool&) = delete;
    ~DatabasePool();

    template <class Body>
    auto read(Body&& body) -> std::invoke_result_t<Body&, Connection&>;
    template <class Body>
    auto write(Body&& body) -> std::invoke_result_t<Body&, Connection&>;
    // Runs the body on the writer outside any transaction, for the statements SQLite refuses
    // inside one (VACUUM, PRAGMA synchronous); the body's statements commit one by one.
    template <class Body>
    auto writeWithoutTransaction(Body&& body) -> std::invoke_result_t<Body&, Connection&>;

    bool isInMemory() const { return inMemory_; }

private:
    // A connection lent for one read: a reader of the pool, or the writer of an in-memory pool
    // (held under the writer's lock). It goes back when the lease ends.
    class ReaderLease {
    public:
        ReaderLease(DatabasePool& pool, std::unique_ptr<Connection> reader);
        explicit ReaderLease(std::unique_lock<std::mutex> writerLock, Connection& writer);
        ReaderLease(ReaderLease&&) noexcept = default;
        ~ReaderLease();
        Connection& connection() { return *connection_; }

    private:
        DatabasePool* pool_ = nullptr;
        std::unique_ptr<Connection> reader_;
        std::unique_lock<std::mutex> writerLock_;
        Connection* connection_ = nullptr;
    };

    DatabasePool(std::string path, Configuration configuration, bool inMemory);

    std::expected<Connection, DatabaseError> makeConnection(Connection::Mode mode, bool readOnly) const;
    std::expected<ReaderLease, DatabaseError> leaseReader();
    bool logPastLimit() const;
    // Holds a new read back while the log is past its limit, so that the readers that use it can
    // leave it and the next commit (or this reader, when no write comes) can empty it.
    void stepAsideForLog();
    void giveBack(std::unique_ptr<Connection> reader);

    static std::expected<void, DatabaseError> begin(Connection& connection, std::string_view statement);
    static std::expected<void, DatabaseError> commit(Connection& connection);
    static void rollbackIfOpen(Connection& connection);

    template <class Body>
    static auto inTransaction(Connection& connection, std::string_view beginStatement, Body& body)
        -> std::invoke_result_t<Body&, Connection&>;

    static constexpr std::chrono::milliseconds logPollInterval{1};
    static constexpr std::chrono::milliseconds logTryInterval{10};

    const std::string path_;
    const std::string logPath_;
    const Configuration configuration_;
    const bool inMemory_;

    std::mutex writerMutex_;
    std::unique_ptr<Connection> writer_;
    LogBound logBound_;  // read by the writer's commit hook
    // Until when (on the steady clock) new reads pass without waiting for the log.
    std::atomic<std::chrono::steady_clock::rep> readsPassUntil_{0};

    std::mutex readersMutex_;
    std::condition_variable readerReturned_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    std::size_t openReaderCount_ = 0;
};

template <class Body>
auto DatabasePool::inTransaction(Connection& connection, std::string_view beginStatement, Body& body)
    -> std::invoke_result_t<Body&, Connection&> {
    using Result = std::invoke_result_t<Body&, Connection&>;
    static_assert(std::is_same_v<typename Result::error_type, DatabaseError>,
                  "a database body returns std::expected<T, DatabaseError>");
    TOLVA_TRY(begin(connection, beginStatement));
    // Rolls back on every way out but a successful commit, exceptions included.
    struct RollbackGuard {
        Connection& connection;
        ~RollbackGuard() { rollbackIfOpen(connection); }
    } guard{connection};
    Result result = body(connection);
    if (!result) return result;
    TOLVA_TRY(commit(connection));
    return result;
}

template <class Body>
auto DatabasePool::read(Body&& body) -> std::invoke_result_t<Body&, Connection&> {
    auto lease = TOLVA_TRY(leaseReader());
    return inTransaction(lease.connection(), "BEGIN DEFERRED", body);
}

template <class Body>
auto DatabasePool::write(Body&& body) -> std::invoke_result_t<Body&, Connection&> {
    std::lock_guard lock(writerMutex_);
    return inTransaction(*writer_, "BEGIN IMMEDIATE", body);
}

template <class Body>
auto DatabasePool::writeWithoutTransaction(Body&& body) -> std::invoke_result_t<Body&, Connection&> {
    std::lock_guard lock(writerMutex_);
    return body(*writer_);
}

}  // namespace tolva
