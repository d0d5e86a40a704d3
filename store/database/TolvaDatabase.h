#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "AppGroupContainer.h"
#include "UserFolders.h"
#include "database/RuleStream.h"
#include "database/RuleUsage.h"
#include "database/TrafficSample.h"
#include "flow/FlowEvent.h"
#include "flow/LifetimeContext.h"
#include "foundation/Date.h"
#include "foundation/Try.h"
#include "foundation/UUID.h"
#include "json/JSON.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"
#include "sqlite/DatabaseError.h"
#include "sqlite/DatabasePool.h"
#include "sqlite/Migrator.h"
#include "sqlite/SqliteVec.h"
#include "traffic/HostTrafficSample.h"

namespace tolva {

// The handle on the one SQLite file that the application and the filter share: rules, key-value
// settings, the flow log, rule usage, traffic and host-traffic statistics (and, through
// VectorStore, the embedding collections). Each process opens its own handle and shares it
// between its services; it may be used from any thread. Every write operation is one
// transaction: it takes effect whole or, at its first failure, not at all.
class TolvaDatabase {
public:
    // Retention of the statistics tables and the flow log, in seconds.
    static constexpr std::int64_t trafficRetention = 31'622'400;  // 366 days
    static constexpr std::int64_t hostTrafficRetention = 604'800;
    static constexpr std::int64_t flowLogRetention = 604'800;

    static constexpr std::string_view fileName = "tolva.sqlite";
    // The folder in the user's data folder used when there is no shared container.
    static constexpr std::string_view fallbackFolderName = "Tolva";
    static constexpr std::string_view bootTimeKey = "bootTime";
    static constexpr std::string_view bootIDKey = "bootID";
    static constexpr std::string_view filterSettingsKey = "filterSettings";

    struct Options {
        std::filesystem::path sqliteVecLibrary = SqliteVec::bundledLibrary();
    };

    // The database file in the shared container (created when missing), or in the user's data
    // folder when there is no container.
    static std::expected<std::filesystem::path, DatabaseError> defaultURL();
    static std::expected<std::filesystem::path, DatabaseError> defaultURL(const platform::AppGroupContainer& container,
                                                                          const platform::UserFolders& userFolders);

    // Opens (creating when missing) the file and brings its schema up to date. Any failure is
    // the result and no handle is made.
    static std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> open(const std::filesystem::path& url);
    static std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> open(const std::filesystem::path& url,
                                                                             const Options& options);
    // The same schema in a private in-memory database with one connection.
    static std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> inMemory();
    static std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> inMemory(const Options& options);
    // The schema's migrations, in order.
    static const Migrator& migrator();

    // The connections to the file, for the stores that keep tables of their own in it.
    DatabasePool& pool() { return *pool_; }

    // ---- Rules ----

    // The columns a rule is stored with; only `json` is read back as the rule.
    struct RuleRow {
        std::string id;
        std::optional<std::string> appKey;  // absent: the rule applies to every app
        std::string action;
        std::string lifetimeKind;
        bool enabled = true;
        double createdAt = 0;  // seconds since 1970
        std::string json;
    };
    static std::expected<RuleRow, DatabaseError> ruleRow(const Rule& rule);

    // Inserts or updates the rule; a rule that lives for one connection is never stored.
    std::expected<void, DatabaseError> saveRule(const Rule& rule);
    // The same for several rules, in one transaction: all are stored or none.
    std::expected<void, DatabaseError> saveRules(std::span<const Rule> rules);
    // Replaces the whole table with `rules` (leaving out those living for one connection).
    std::expected<void, DatabaseError> replaceRules(std::span<const Rule> rules);
    // Deletes the rule and its usage row.
    std::expected<void, DatabaseError> deleteRule(const UUID& id);
    // The stored rules by creation time, then id; rows that do not decode are left out.
    std::expected<std::vector<Rule>, DatabaseError> rules();
    // Hands the same rows' stored JSON, undecoded, to `visit` one by one, for a reader that keeps
    // decoded rules of its own; each text is valid only during its call.
    std::expected<void, DatabaseError> readRuleTexts(const std::function<void(std::string_view)>& visit);
    // The rule list now, then after every committed write of this handle that touched the rules.
    std::shared_ptr<RuleStream> observeRules();
    // What tells one boot of the machine from another.
    struct Boot {
        std::int64_t time = 0;          // seconds since 1970: moves when the wall clock is stepped
        std::optional<std::string> id;  // the kernel's boot identifier, when it can be read
    };
    // Deletes the rules whose lifetime has ended and returns how many: after a reboot every rule
    // until restart or until its app quits, and any time the rules until their app quits whose
    // process `context` reports gone. A reboot is a boot identifier other than the stored one;
    // only where either is missing (a database of an earlier version) is it a boot time other
    // than the stored one.
    std::expected<int, DatabaseError> expireRules(const Boot& boot, const LifetimeContext& context);

    // ---- Key-value settings ----

    // The record stored under `key`; nothing when there is no row or its text does not decode as T.
    template <class T>
    std::expected<std::optional<T>, DatabaseError> value(std::string_view key);
    // The record stored under `key`; nothing when there is no row. A text that does not decode as
    // T is an error, so that a caller can keep what it learned instead of starting over on it.
    template <class T>
    std::expected<std::optional<T>, DatabaseError> strictValue(std::string_view key);
    // Stores the record's JSON text under `key`, replacing what was there.
    template <class T>
    std::expected<void, DatabaseError> setValue(const T& record, std::string_view key);

    // The stored filter settings, or the defaults when none are stored. A failed read or a
    // stored text that does not decode is an error, never the defaults: those would silently
    // turn off the kill switch and the user's mode, so the caller keeps its last good settings.
    std::expected<FilterSettings, DatabaseError> filterSettings();
    std::expected<void, DatabaseError> saveFilterSettings(const FilterSettings& settings);

    // ---- Traffic, host traffic and rule usage ----

    // Adds each sample's counters to its (bucket, span, appKey) row and to its quarter hour's sums.
    std::expected<void, DatabaseError> addTraffic(std::span<const TrafficSample> samples);
    // The rows overlapping [start, end), by bucket; only those of `appKey` when one is given.
    std::expected<std::vector<TrafficSample>, DatabaseError> traffic(
        Date start, Date end, std::optional<std::string_view> appKey = std::nullopt);
    // Which rows a sum takes: those whose span overlaps the range, or those that begin in it.
    enum class TrafficRows { overlapping, beginning };
    // The counters of the rows of [start, end), added up per `step` seconds of their buckets
    // (floored to a multiple of `step` since 1970), in bucket order; a sum that would overflow
    // stays at the largest count. The samples carry no app key and `step` as span.
    std::expected<std::vector<TrafficSample>, DatabaseError> trafficSums(Date start, Date end, std::int64_t step,
                                                                         TrafficRows rows = TrafficRows::overlapping);
    // The sums of the rows beginning in each quarter hour of [start, end) that has rows, in
    // order, as `addTraffic` keeps them (saturated like `trafficSums`). Kept only for the quarters
    // from a week before the last compaction on: compaction moves the counters of older ones.
    std::expected<std::vector<TrafficSample>, DatabaseError> quarterHourSums(Date start, Date end);
    // Folds minute rows older than 7 days into hours and hour rows older than 90 days into days,
    // then deletes rows older than 366 days; drops the quarter-hour sums older than 7 days.
    std::expected<void, DatabaseError> compactTraffic(Date now);
    // Deletes every traffic row and quarter-hour sum, in one write.
    std::expected<void, DatabaseError> clearTraffic();

    // Adds each sample's counters to the row of its hour, app and host.
    std::expected<void, DatabaseError> addHostTraffic(std::span<const HostTrafficSample> samples);
    // The rows whose hour starts in [start, end), by hour, app key and host.
    std::expected<std::vector<HostTrafficSample>, DatabaseError> hostTraffic(Date start, Date end);
    std::expected<void, DatabaseError> pruneHostTraffic(Date now);
    std::expected<void, DatabaseError> clearHostTraffic();

    // Adds the hits and moves `lastUsed` forward, per rule.
    std::expected<void, DatabaseError> recordRuleUsage(const std::unordered_map<UUID, RuleUsage>& increments);
    std::expected<std::unordered_map<UUID, RuleUsage>, DatabaseError> ruleUsage();

    // ---- Flow log ----

    // Appends one row per event, in order.
    std::expected<void, DatabaseError> logFlow(std::span<const FlowEvent> events);
    // Deletes the events older than a week.
    std::expected<void, DatabaseError> pruneFlowLog(Date now);
    std::expected<void, DatabaseError> clearFlowLog();
    std::expected<std::int64_t, DatabaseError> flowLogCount();

private:
    explicit TolvaDatabase(std::unique_ptr<DatabasePool> pool);
    static std::expected<std::shared_ptr<TolvaDatabase>, DatabaseError> migrated(
        std::expected<std::unique_ptr<DatabasePool>, DatabaseError> pool);
    static DatabasePool::Configuration poolConfiguration(const Options& options);

    std::expected<std::optional<std::string>, DatabaseError> storedText(std::string_view key);
    std::expected<void, DatabaseError> storeText(std::string_view key, std::string_view text);
    // Hands the current rule list to every live stream after a write that changed the rules.
    void publishRules();

    std::unique_ptr<DatabasePool> pool_;
    std::mutex observersMutex_;
    std::vector<std::weak_ptr<RuleStream>> ruleObservers_;
};

template <class T>
std::expected<std::optional<T>, DatabaseError> TolvaDatabase::value(std::string_view key) {
    const auto text = TOLVA_TRY(storedText(key));
    if (!text) return std::optional<T>();
    return JSON::decode<T>(JSON::bytesOf(*text));
}

template <class T>
std::expected<std::optional<T>, DatabaseError> TolvaDatabase::strictValue(std::string_view key) {
    const auto text = TOLVA_TRY(storedText(key));
    if (!text) return std::optional<T>();
    auto decoded = JSON::decodeOrError<T>(JSON::bytesOf(*text));
    if (!decoded) return std::unexpected(DatabaseError::coding(decoded.error().message));
    return std::optional<T>(std::move(*decoded));
}

template <class T>
std::expected<void, DatabaseError> TolvaDatabase::setValue(const T& record, std::string_view key) {
    const auto bytes = JSON::encodeOrError(record);
    if (!bytes) return std::unexpected(DatabaseError::coding(bytes.error().message));
    return storeText(key, JSON::textOf(*bytes));
}

}  // namespace tolva
