// TolvaDatabase: per-app traffic, per-host traffic and rule usage. Counters always arrive as
// increments and are added inside SQLite, so nothing is read back to update them.
#include "database/TolvaDatabase.h"

#include <array>
#include <limits>
#include <map>
#include <utility>

#include "database/StoredTime.h"
#include "foundation/Saturating.h"

namespace tolva {
namespace {

// One step of compactTraffic: rows of `fromSpan` seconds are summed into rows of `toSpan` seconds
// and then deleted.
struct RollUp {
    std::int64_t fromSpan;
    std::int64_t toSpan;
    std::int64_t age;  // seconds: rows of `fromSpan` starting longer ago are folded
};

// Minute rows become hours after 7 days, hour rows days after 90 days. Order matters: hours
// made by the first line that are already old enough are folded by the second in the same call.
constexpr std::array<RollUp, 2> rollUps{{
    {TrafficSample::minute, TrafficSample::hour, 604'800},
    {TrafficSample::hour, TrafficSample::day, 7'776'000},
}};

// Integer division rounds a bucket down to the longer span: with ?2 = 3600, bucket 7260 gives 2 *
// 3600 = 7200. The conflict clause adds to a longer row that is already there, which happens when
// an earlier call folded the first part of the same hour.
constexpr std::string_view foldIntoLongerBuckets = R"sql(
    INSERT INTO traffic (bucket, span, appKey, bytesIn, bytesOut, flows, blocked)
    SELECT (bucket / ?2) * ?2, ?2, appKey, SUM(bytesIn), SUM(bytesOut), SUM(flows), SUM(blocked)
    FROM traffic WHERE span = ?1 AND bucket < ?3
    GROUP BY bucket / ?2, appKey
    ON CONFLICT(bucket, span, appKey) DO UPDATE SET bytesIn = bytesIn + excluded.bytesIn,
        bytesOut = bytesOut + excluded.bytesOut, flows = flows + excluded.flows, blocked = blocked + excluded.blocked
)sql";

// Host rows sit on whole hours counted from 1970. Since the bucket is part of the conflict key,
// samples of one hour, app and host meet in one row.
constexpr std::int64_t hostBucketSpan = 3600;

// Each counter is added up in two halves, the bits above the lowest 32 and those 32, so that no
// sum can overflow inside SQLite (which fails the whole query when one does); the halves are
// joined outside it, held at the largest count. No row spans more than a day, which bounds the
// rows an overlap can reach back to, so the bucket index serves both forms.
constexpr std::string_view sumsPerSlot = R"sql(
    SELECT (bucket / ?3) * ?3 AS slot,
        SUM(bytesIn >> 32), SUM(bytesIn & 4294967295), SUM(bytesOut >> 32), SUM(bytesOut & 4294967295),
        SUM(flows >> 32), SUM(flows & 4294967295), SUM(blocked >> 32), SUM(blocked & 4294967295)
    FROM traffic WHERE bucket < ?2 AND )sql";
// Picks rows that reach past the start even if they began before it. With ?1 = 100000, an hour row
// at 97200 ends at 100800 and is taken; one at 93600 ends at 97200 and is not. The first condition
// adds no restriction for rows of up to a day, but gives the index a lower bound.
constexpr std::string_view overlappingRows = "bucket > ?1 - 86400 AND bucket + span > ?1";
// Leaves out a row that began before the start, even if part of it lies after.
constexpr std::string_view beginningRows = "bucket >= ?1";
// The text of sumsPerSlot ends in AND, so one of the two conditions above must come between it and
// this. Slots are multiples of the step, not counted from the requested start.
constexpr std::string_view bySlot = " GROUP BY slot ORDER BY slot";

// The counter whose halves the columns `high` and `high` + 1 hold.
std::int64_t joinedHalves(const Statement& row, int high) {
    // Two rows of 4294967301 each, which is 2^32 + 5, arrive here as an upper sum of 2 and a lower
    // sum of 10, and are joined to 8589934602.
    const std::int64_t upper = row.int64(high);
    std::int64_t shifted = 0;
    // The product overflows once the upper sum reaches 2^31, for then it would be 2^63. The sign
    // of the upper sum tells which limit to hold the result at.
    if (__builtin_mul_overflow(upper, std::int64_t{1} << 32, &shifted)) {
        return upper > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
    // The sum of the lower halves can itself exceed 32 bits, so it has to be added with its carry
    // and cannot simply be put into the low bits.
    return saturatingAdd(shifted, row.int64(high + 1));
}

// Runs `sql` once with the integer parameters given, in order.
std::expected<void, DatabaseError> runWithIntegers(Connection& connection, std::string_view sql,
                                                   std::initializer_list<std::int64_t> parameters) {
    auto statement = TOLVA_TRY(connection.prepare(sql));
    // SQLite numbers parameters from 1, so the first value in the list becomes ?1, the second ?2
    // and so on.
    int index = 1;
    for (const std::int64_t parameter : parameters) statement.bindInt64(index++, parameter);
    return statement.run();
}

// A batch mostly falls in one or two quarter hours: its counters are added up here first, so the
// kept sums cost one row write per quarter rather than one per sample.
std::expected<void, DatabaseError> addToQuarterHours(Connection& connection, std::span<const TrafficSample> samples) {
    // The quarter table has no app column: the sums run over all apps, and of each sample only the
    // bucket and the four counters are used.
    std::map<std::int64_t, TrafficSample> quarters;
    for (const TrafficSample& sample : samples) {
        // Dividing and multiplying rounds down to the start of the quarter. With 900 seconds to a
        // quarter, 1000 and 1799 both give 900, and 1800 starts the next.
        auto& sum = quarters[wholeSeconds(sample.bucket) / TrafficSample::quarterHour * TrafficSample::quarterHour];
        sum.bytesIn = saturatingAdd(sum.bytesIn, sample.bytesIn);
        sum.bytesOut = saturatingAdd(sum.bytesOut, sample.bytesOut);
        sum.flows = saturatingAdd(sum.flows, sample.flows);
        sum.blocked = saturatingAdd(sum.blocked, sample.blocked);
    }
    // An addition that overflows turns into a real in SQLite, which MIN brings back to the
    // largest count.
    auto statement = TOLVA_TRY(connection.prepare(R"sql(
        INSERT INTO traffic_quarters (bucket, bytesIn, bytesOut, flows, blocked) VALUES (?, ?, ?, ?, ?)
        ON CONFLICT(bucket) DO UPDATE SET bytesIn = MIN(bytesIn + excluded.bytesIn, 9223372036854775807),
            bytesOut = MIN(bytesOut + excluded.bytesOut, 9223372036854775807),
            flows = MIN(flows + excluded.flows, 9223372036854775807),
            blocked = MIN(blocked + excluded.blocked, 9223372036854775807)
    )sql"));
    for (const auto& [quarter, sum] : quarters) {
        statement.reset();
        statement.bindInt64(1, quarter)
            .bindInt64(2, sum.bytesIn)
            .bindInt64(3, sum.bytesOut)
            .bindInt64(4, sum.flows)
            .bindInt64(5, sum.blocked);
        TOLVA_TRY(statement.run());
    }
    return {};
}

}  // namespace

// Each sample is added to the per-app table and to the quarter-hour sums within one write, because
// quarterHourSums answers from the second table alone. A writer that touched just one of them
// would make the two disagree. Samples are increments: passing the same batch twice counts it
// twice.
std::expected<void, DatabaseError> TolvaDatabase::addTraffic(std::span<const TrafficSample> samples) {
    // Returns before asking the pool for a write, so an empty batch costs nothing.
    if (samples.empty()) return {};
    return pool_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        auto statement = TOLVA_TRY(connection.prepare(R"sql(
            INSERT INTO traffic (bucket, span, appKey, bytesIn, bytesOut, flows, blocked) VALUES (?, ?, ?, ?, ?, ?, ?)
            ON CONFLICT(bucket, span, appKey) DO UPDATE SET bytesIn = bytesIn + excluded.bytesIn,
                bytesOut = bytesOut + excluded.bytesOut, flows = flows + excluded.flows,
                blocked = blocked + excluded.blocked
        )sql"));
        for (const TrafficSample& sample : samples) {
            statement.reset();
            statement.bindInt64(1, wholeSeconds(sample.bucket))
                .bindInt64(2, sample.span)
                .bindText(3, sample.appKey)
                .bindInt64(4, sample.bytesIn)
                .bindInt64(5, sample.bytesOut)
                .bindInt64(6, sample.flows)
                .bindInt64(7, sample.blocked);
            TOLVA_TRY(statement.run());
        }
        return addToQuarterHours(connection, samples);
    });
}

// The range is half open: a row ending exactly at `start` or beginning exactly at `end` is left
// out. A row that merely overlaps the range comes back with its full counters, not a share of
// them. Rows of different spans can appear side by side, since compactTraffic lengthens the older
// ones.
std::expected<std::vector<TrafficSample>, DatabaseError> TolvaDatabase::traffic(
    Date start, Date end, std::optional<std::string_view> appKey) {
    return pool_->read([&](Connection& connection) -> std::expected<std::vector<TrafficSample>, DatabaseError> {
        std::string sql =
            "SELECT bucket, span, appKey, bytesIn, bytesOut, flows, blocked FROM traffic "
            "WHERE bucket + span > ?1 AND bucket < ?2";
        // The placeholder ?3 exists only when an app is asked for, so its binding below depends on
        // the same condition.
        if (appKey) sql += " AND appKey = ?3";
        sql += " ORDER BY bucket";
        auto query = TOLVA_TRY(connection.prepare(sql));
        query.bindInt64(1, wholeSeconds(start)).bindInt64(2, wholeSeconds(end));
        if (appKey) query.bindText(3, *appKey);
        return query.rows([](const Statement& row) {
            return TrafficSample{
                .bucket = dateOfSeconds(row.int64(0)),
                .span = row.int64(1),
                .appKey = row.text(2),
                .bytesIn = row.int64(3),
                .bytesOut = row.int64(4),
                .flows = row.int64(5),
                .blocked = row.int64(6),
            };
        });
    });
}

// Adds up all apps into slots of `step` seconds, and `rows` decides whether a row begun before
// `start` counts. A row goes whole into the slot in which it begins: with a step of 3600, a day
// row lands in a single hour. Slots without rows are missing from the result, so the caller must
// fill gaps itself.
std::expected<std::vector<TrafficSample>, DatabaseError> TolvaDatabase::trafficSums(Date start, Date end,
                                                                                    std::int64_t step,
                                                                                    TrafficRows rows) {
    // The step is a divisor in the query. SQLite yields NULL for a division by zero, which would
    // put all rows into one slot without a time.
    if (step <= 0) return std::unexpected(DatabaseError::coding("a traffic sum needs a positive step"));
    return pool_->read([&](Connection& connection) -> std::expected<std::vector<TrafficSample>, DatabaseError> {
        std::string sql(sumsPerSlot);
        sql += rows == TrafficRows::overlapping ? overlappingRows : beginningRows;
        sql += bySlot;
        auto query = TOLVA_TRY(connection.prepare(sql));
        query.bindInt64(1, wholeSeconds(start)).bindInt64(2, wholeSeconds(end)).bindInt64(3, step);
        // The slot is column 0 and each counter takes two columns after it, upper half first,
        // hence the starting columns 1, 3, 5 and 7.
        return query.rows([step](const Statement& row) {
            return TrafficSample{
                .bucket = dateOfSeconds(row.int64(0)),
                .span = step,
                .appKey = {},
                .bytesIn = joinedHalves(row, 1),
                .bytesOut = joinedHalves(row, 3),
                .flows = joinedHalves(row, 5),
                .blocked = joinedHalves(row, 7),
            };
        });
    });
}

// Reads the sums kept by addToQuarterHours, with no grouping at query time. Quarters without
// traffic have no row, and neither have those compactTraffic has dropped, so older periods need
// trafficSums.
std::expected<std::vector<TrafficSample>, DatabaseError> TolvaDatabase::quarterHourSums(Date start, Date end) {
    return pool_->read([&](Connection& connection) -> std::expected<std::vector<TrafficSample>, DatabaseError> {
        auto query = TOLVA_TRY(connection.prepare(R"sql(
            SELECT bucket, bytesIn, bytesOut, flows, blocked FROM traffic_quarters
            WHERE bucket >= ?1 AND bucket < ?2 ORDER BY bucket
        )sql"));
        query.bindInt64(1, wholeSeconds(start)).bindInt64(2, wholeSeconds(end));
        return query.rows([](const Statement& row) {
            return TrafficSample{
                .bucket = dateOfSeconds(row.int64(0)),
                .span = TrafficSample::quarterHour,
                .appKey = {},
                .bytesIn = row.int64(1),
                .bytesOut = row.int64(2),
                .flows = row.int64(3),
                .blocked = row.int64(4),
            };
        });
    });
}

std::expected<void, DatabaseError> TolvaDatabase::compactTraffic(Date now) {
    const std::int64_t n = wholeSeconds(now);
    return pool_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        for (const RollUp& rollUp : rollUps) {
            // With n = 10000000 the minute cut-off is 9395200. The minute row at 9395160 is folded
            // into the hour at 9392400, while later minutes of that hour stay as they are until a
            // following call adds them to the same hour row.
            const std::int64_t cutOff = n - rollUp.age;
            // The fold must come before the DELETE, and both must use the same span and cut-off. A
            // row matched only by the fold would be counted twice, and one matched only by the
            // DELETE would be lost.
            TOLVA_TRY(runWithIntegers(connection, foldIntoLongerBuckets, {rollUp.fromSpan, rollUp.toSpan, cutOff}));
            TOLVA_TRY(runWithIntegers(connection, "DELETE FROM traffic WHERE span = ?1 AND bucket < ?2",
                                      {rollUp.fromSpan, cutOff}));
        }
        // Folding moves the counters of the minutes before the first cut-off to their hour, in
        // another quarter: the sums of those quarters are no longer kept.
        TOLVA_TRY(runWithIntegers(connection, "DELETE FROM traffic_quarters WHERE bucket < ?1", {n - rollUps[0].age}));
        // The final limit looks at the start of a row and not at its span, so it removes expired
        // rows of any length.
        return runWithIntegers(connection, "DELETE FROM traffic WHERE bucket < ?1", {n - trafficRetention});
    });
}

std::expected<void, DatabaseError> TolvaDatabase::addHostTraffic(std::span<const HostTrafficSample> samples) {
    if (samples.empty()) return {};
    return pool_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        // A sample without a country or owner keeps what is stored; one with them replaces it.
        auto statement = TOLVA_TRY(connection.prepare(R"sql(
            INSERT INTO host_traffic (bucket, appKey, host, country, org, bytesIn, bytesOut, flows, blocked)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)
            ON CONFLICT(bucket, appKey, host) DO UPDATE SET country = COALESCE(excluded.country, country),
                org = COALESCE(excluded.org, org), bytesIn = bytesIn + excluded.bytesIn,
                bytesOut = bytesOut + excluded.bytesOut, flows = flows + excluded.flows,
                blocked = blocked + excluded.blocked
        )sql"));
        for (const HostTrafficSample& sample : samples) {
            statement.reset();
            // Rounds down to the hour: a sample at 7322 is stored under 7200. The exact time of a
            // sample is not kept.
            statement.bindInt64(1, wholeSeconds(sample.date) / hostBucketSpan * hostBucketSpan)
                .bindText(2, sample.appKey)
                .bindText(3, sample.host)
                .bindOptionalText(4, sample.country)
                .bindOptionalText(5, sample.org)
                .bindInt64(6, sample.bytesIn)
                .bindInt64(7, sample.bytesOut)
                .bindInt64(8, sample.flows)
                .bindInt64(9, sample.blocked);
            TOLVA_TRY(statement.run());
        }
        return {};
    });
}

// Rows are chosen by the start of their hour. A `start` of 7322 therefore leaves out the row at
// 7200, including what it counted after 7322; callers wanting that hour must pass its beginning.
std::expected<std::vector<HostTrafficSample>, DatabaseError> TolvaDatabase::hostTraffic(Date start, Date end) {
    return pool_->read([&](Connection& connection) -> std::expected<std::vector<HostTrafficSample>, DatabaseError> {
        auto query = TOLVA_TRY(connection.prepare(R"sql(
            SELECT bucket, appKey, host, country, org, bytesIn, bytesOut, flows, blocked FROM host_traffic
            WHERE bucket >= ?1 AND bucket < ?2 ORDER BY bucket, appKey, host
        )sql"));
        query.bindInt64(1, wholeSeconds(start)).bindInt64(2, wholeSeconds(end));
        return query.rows([](const Statement& row) {
            return HostTrafficSample{
                .date = dateOfSeconds(row.int64(0)),
                .appKey = row.text(1),
                .host = row.text(2),
                .country = row.optionalText(3),
                .org = row.optionalText(4),
                .bytesIn = row.int64(5),
                .bytesOut = row.int64(6),
                .flows = row.int64(7),
                .blocked = row.int64(8),
            };
        });
    });
}

// An hour goes as a whole as soon as its start is older than the retention, even if its end is
// not.
std::expected<void, DatabaseError> TolvaDatabase::pruneHostTraffic(Date now) {
    return pool_->write([&](Connection& connection) {
        return runWithIntegers(connection, "DELETE FROM host_traffic WHERE bucket < ?1",
                               {wholeSeconds(now) - hostTrafficRetention});
    });
}

// Both tables are fed by the same samples, so they are emptied together; otherwise quarterHourSums
// would go on reporting traffic that traffic() no longer has.
std::expected<void, DatabaseError> TolvaDatabase::clearTraffic() {
    return pool_->write([](Connection& connection) -> std::expected<void, DatabaseError> {
        TOLVA_TRY(connection.execute("DELETE FROM traffic"));
        return connection.execute("DELETE FROM traffic_quarters");
    });
}

std::expected<void, DatabaseError> TolvaDatabase::clearHostTraffic() {
    return pool_->write([](Connection& connection) { return connection.execute("DELETE FROM host_traffic"); });
}

// The hits must be those since the last call, not running totals, as they are added to the stored
// number. The last use is the later of the stored and the new time, so a batch arriving late
// cannot move it back.
std::expected<void, DatabaseError> TolvaDatabase::recordRuleUsage(
    const std::unordered_map<UUID, RuleUsage>& increments) {
    if (increments.empty()) return {};
    return pool_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        auto statement = TOLVA_TRY(connection.prepare(R"sql(
            INSERT INTO rule_usage (ruleID, hits, lastUsed) VALUES (?, ?, ?)
            ON CONFLICT(ruleID) DO UPDATE SET hits = hits + excluded.hits, lastUsed = MAX(lastUsed, excluded.lastUsed)
        )sql"));
        for (const auto& [id, usage] : increments) {
            statement.reset();
            statement.bindText(1, id.uuidString())
                .bindInt64(2, usage.hits)
                .bindDouble(3, usage.lastUsed.secondsSince1970);
            TOLVA_TRY(statement.run());
        }
        return {};
    });
}

// A rule that has no usage row is absent from the map, which a caller should read as never
// counted.
std::expected<std::unordered_map<UUID, RuleUsage>, DatabaseError> TolvaDatabase::ruleUsage() {
    return pool_->read([](Connection& connection) -> std::expected<std::unordered_map<UUID, RuleUsage>, DatabaseError> {
        auto query = TOLVA_TRY(connection.prepare("SELECT ruleID, hits, lastUsed FROM rule_usage"));
        const auto rows = TOLVA_TRY(query.rows([](const Statement& row) -> std::optional<std::pair<UUID, RuleUsage>> {
            const auto id = UUID::parse(row.text(0));
            // A row whose id is not a valid UUID is passed over, so that it does not fail the
            // whole read.
            if (!id) return std::nullopt;
            return std::pair(*id, RuleUsage{row.int64(1), Date{row.real(2)}});
        }));
        std::unordered_map<UUID, RuleUsage> usage;
        for (const auto& [id, counted] : rows) usage[id] = counted;
        return usage;
    });
}

}  // namespace tolva
