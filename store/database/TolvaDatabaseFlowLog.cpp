// TolvaDatabase: the flow log, an optional week-long record of every flow event the
// application receives. Nothing reads the events back; they are counted, pruned and cleared.
#include "database/TolvaDatabase.h"

namespace tolva {

std::expected<void, DatabaseError> TolvaDatabase::logFlow(std::span<const FlowEvent> events) {
    return pool_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        auto insert = TOLVA_TRY(connection.prepare("INSERT INTO flow_log (timestamp, json) VALUES (?, ?)"));
        for (const FlowEvent& event : events) {
            insert.reset();
            // An event that cannot be encoded is still counted, with an empty text.
            insert.bindDouble(1, event.timestamp.secondsSince1970).bindText(2, JSON::textOf(JSON::encode(event)));
            TOLVA_TRY(insert.run());
        }
        return {};
    });
}

std::expected<void, DatabaseError> TolvaDatabase::pruneFlowLog(Date now) {
    return pool_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        auto prune = TOLVA_TRY(connection.prepare("DELETE FROM flow_log WHERE timestamp < ?"));
        prune.bindDouble(1, now.secondsSince1970 - static_cast<double>(flowLogRetention));
        return prune.run();
    });
}

std::expected<void, DatabaseError> TolvaDatabase::clearFlowLog() {
    return pool_->write([](Connection& connection) { return connection.execute("DELETE FROM flow_log"); });
}

std::expected<std::int64_t, DatabaseError> TolvaDatabase::flowLogCount() {
    return pool_->read([](Connection& connection) -> std::expected<std::int64_t, DatabaseError> {
        auto query = TOLVA_TRY(connection.prepare("SELECT count(*) FROM flow_log"));
        return TOLVA_TRY(query.firstRow([](const Statement& row) { return row.int64(0); })).value_or(0);
    });
}

}  // namespace tolva
