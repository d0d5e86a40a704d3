// TolvaDatabase: the flow log, an optional week-long record of every flow event the
// application receives. Nothing reads the events back; they are counted, pruned and cleared.
#include "database/TolvaDatabase.h"

namespace tolva {

std::expected<void, DatabaseError> TolvaDatabase::logFlow(std::span<const FlowEvent> events) {
    return writer_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        auto insert = connection.prepare("INSERT INTO flow_log (timestamp, json) VALUES (?, ?)");
        if (!insert) return std::unexpected(insert.error());
        for (const FlowEvent& event : events) {
            insert->reset();
            // An event that cannot be encoded is still counted, with an empty text.
            insert->bindDouble(1, event.timestamp.secondsSince1970).bindText(2, JSON::textOf(JSON::encode(event)));
            if (auto logged = insert->run(); !logged) return logged;
        }
        return {};
    });
}

std::expected<void, DatabaseError> TolvaDatabase::pruneFlowLog(Date now) {
    return writer_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        auto prune = connection.prepare("DELETE FROM flow_log WHERE timestamp < ?");
        if (!prune) return std::unexpected(prune.error());
        prune->bindDouble(1, now.secondsSince1970 - static_cast<double>(flowLogRetention));
        return prune->run();
    });
}

std::expected<void, DatabaseError> TolvaDatabase::clearFlowLog() {
    return writer_->write([](Connection& connection) { return connection.execute("DELETE FROM flow_log"); });
}

std::expected<std::int64_t, DatabaseError> TolvaDatabase::flowLogCount() {
    return writer_->read([](Connection& connection) -> std::expected<std::int64_t, DatabaseError> {
        auto query = connection.prepare("SELECT count(*) FROM flow_log");
        if (!query) return std::unexpected(query.error());
        if (auto row = query->step(); !row) return std::unexpected(row.error());
        return query->int64(0);
    });
}

}  // namespace tolva
