// TolvaDatabase: the rules table and the key-value settings.
#include "database/TolvaDatabase.h"

#include <charconv>

namespace tolva {
namespace {

// The json column holds the whole rule, and rules() rebuilds a rule from it alone. The
// lifetimeKind and createdAt columns repeat parts of it so that SQL can pick expired rows and sort
// without decoding. The seven placeholders follow the order in which runUpsert binds them, so a
// new column has to be added in both places.
constexpr std::string_view upsertRule = R"sql(
    INSERT INTO rules (id, appKey, action, lifetimeKind, enabled, createdAt, json) VALUES (?, ?, ?, ?, ?, ?, ?)
    ON CONFLICT(id) DO UPDATE SET appKey = excluded.appKey, action = excluded.action,
        lifetimeKind = excluded.lifetimeKind, enabled = excluded.enabled, createdAt = excluded.createdAt,
        json = excluded.json
)sql";

// Rules of this kind are kept out of the table: saveRule returns early for them and upsertRules
// skips them.
bool livesForOneConnection(const Rule& rule) { return rule.lifetime.kind() == Lifetime::Kind::once; }

// The stored boot time, read strictly: an optional sign and decimal digits, nothing else.
std::optional<std::int64_t> parseBootTime(std::string_view text) {
    // std::from_chars takes a minus sign but refuses a plus, so the plus is removed by hand. The
    // second check is needed because "+-5" would otherwise be read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Checking `end` refuses trailing text: "12x" parses as 12 but stops before the x. Empty text
    // and numbers beyond 64 bits arrive as an error. In expireRules the resulting nullopt equals
    // no boot time, so an unreadable value counts as a different one.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::expected<void, DatabaseError> runUpsert(Statement& statement, const TolvaDatabase::RuleRow& row) {
    // The statement is shared by a whole batch, and SQLite refuses new bindings on a statement
    // that has been stepped and not reset.
    statement.reset();
    statement.bindText(1, row.id)
        .bindOptionalText(2, row.appKey)
        .bindText(3, row.action)
        .bindText(4, row.lifetimeKind)
        .bindInt64(5, row.enabled ? 1 : 0)
        .bindDouble(6, row.createdAt)
        .bindText(7, row.json);
    return statement.run();
}

// Leaves out the rules that live for one connection.
std::expected<void, DatabaseError> upsertRules(Connection& connection, std::span<const Rule> rules) {
    auto statement = TOLVA_TRY(connection.prepare(upsertRule));
    for (const Rule& rule : rules) {
        // Under replaceRules such a rule is not written back after the table has been emptied.
        if (livesForOneConnection(rule)) continue;
        const auto row = TOLVA_TRY(TolvaDatabase::ruleRow(rule));
        TOLVA_TRY(runUpsert(statement, row));
    }
    return {};
}

std::expected<std::optional<std::string>, DatabaseError> selectSetting(Connection& connection, std::string_view key) {
    auto query = TOLVA_TRY(connection.prepare("SELECT value FROM settings WHERE key = ?"));
    query.bindText(1, key);
    return query.firstRow([](const Statement& row) { return row.text(0); });
}

std::expected<void, DatabaseError> replaceSetting(Connection& connection, std::string_view key, std::string_view text) {
    auto statement = TOLVA_TRY(connection.prepare("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"));
    statement.bindText(1, key).bindText(2, text);
    return statement.run();
}

// Runs a DELETE, with an optional text parameter, and gives the number of rows it removed.
std::expected<int, DatabaseError> deleteCounting(Connection& connection, std::string_view sql,
                                                 std::optional<std::string_view> parameter = std::nullopt) {
    auto statement = TOLVA_TRY(connection.prepare(sql));
    if (parameter) statement.bindText(1, *parameter);
    TOLVA_TRY(statement.run());
    // SQLite reports the changes of the latest finished write on the connection, so this has to be
    // read before another statement runs there.
    return static_cast<int>(connection.changes());
}

// The ids (as stored) of the rules until their app quits whose process `context` reports gone.
// A row that does not decode, or whose lifetime is another, is kept.
std::expected<std::vector<std::string>, DatabaseError> rulesWhoseProcessIsGone(Connection& connection,
                                                                               const LifetimeContext& context) {
    auto query = TOLVA_TRY(connection.prepare("SELECT id, json FROM rules WHERE lifetimeKind = 'untilAppQuits'"));
    return query.rows([&](const Statement& row) -> std::optional<std::string> {
        const auto rule = JSON::decode<Rule>(JSON::bytesOf(row.text(1)));
        // The id comes from the column, not from the decoded rule, so that the later DELETE
        // matches the stored text exactly.
        if (rule && isExpired(*rule, context)) return row.text(0);
        return std::nullopt;
    });
}

}  // namespace

std::expected<TolvaDatabase::RuleRow, DatabaseError> TolvaDatabase::ruleRow(const Rule& rule) {
    const auto json = JSON::encodeOrError(rule);
    // A rule that cannot be encoded ends the batch in upsertRules with this error; it is not
    // skipped.
    if (!json) return std::unexpected(DatabaseError::coding(json.error().message));
    return RuleRow{
        .id = rule.id.uuidString(),
        .appKey = rule.app ? std::optional(rule.app->appKey()) : std::nullopt,
        .action = std::string(rawValue(rule.action)),
        .lifetimeKind = std::string(rawValue(rule.lifetime.kind())),
        .enabled = rule.enabled,
        .createdAt = rule.createdAt.secondsSince1970,
        .json = JSON::textOf(*json),
    };
}

std::expected<void, DatabaseError> TolvaDatabase::saveRule(const Rule& rule) {
    // Without this check saveRules would write nothing and still publish an unchanged list to the
    // observers.
    if (livesForOneConnection(rule)) return {};
    return saveRules(std::span(&rule, 1));
}

// Publishing waits until the pool's write has returned successfully, because publishRules reads
// the table again through the pool. A failed write leaves the observers with the list they had.
std::expected<void, DatabaseError> TolvaDatabase::saveRules(std::span<const Rule> rules) {
    auto saved = pool_->write([&](Connection& connection) { return upsertRules(connection, rules); });
    if (saved) publishRules();
    return saved;
}

// Emptying and refilling happen in one pool write and are followed by a single publish, so the
// observers are not sent the empty table in between.
std::expected<void, DatabaseError> TolvaDatabase::replaceRules(std::span<const Rule> rules) {
    auto replaced = pool_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        TOLVA_TRY(connection.execute("DELETE FROM rules"));
        return upsertRules(connection, rules);
    });
    if (replaced) publishRules();
    return replaced;
}

// The rule's usage counters go with it. The number of removed rows is ignored, so deleting an
// unknown id succeeds too, and also publishes.
std::expected<void, DatabaseError> TolvaDatabase::deleteRule(const UUID& id) {
    const std::string text = id.uuidString();
    auto deleted = pool_->write([&](Connection& connection) -> std::expected<void, DatabaseError> {
        for (const char* sql : {"DELETE FROM rules WHERE id = ?", "DELETE FROM rule_usage WHERE ruleID = ?"}) {
            TOLVA_TRY(deleteCounting(connection, sql, text));
        }
        return {};
    });
    if (deleted) publishRules();
    return deleted;
}

std::expected<std::vector<Rule>, DatabaseError> TolvaDatabase::rules() {
    std::vector<Rule> rules;
    TOLVA_TRY(readRuleTexts([&](std::string_view text) {
        // A row that no longer decodes stays in the table but is not a rule in force.
        if (auto rule = JSON::decode<Rule>(JSON::bytesOf(text))) rules.push_back(std::move(*rule));
    }));
    return rules;
}

// `visit` runs inside the pool's read and gets a view of the current row's text. It must decode or
// copy what it wants to keep before it returns, as rules() does.
std::expected<void, DatabaseError> TolvaDatabase::readRuleTexts(const std::function<void(std::string_view)>& visit) {
    return pool_->read([&](Connection& connection) -> std::expected<void, DatabaseError> {
        // The id settles ties between rules created at the same time, which keeps the order the
        // same from one read to the next.
        auto query = TOLVA_TRY(connection.prepare("SELECT json FROM rules ORDER BY createdAt, id"));
        while (TOLVA_TRY(query.step())) visit(query.textView(0));
        return {};
    });
}

// Registration and the first push share one lock with publishRules, so no publish can slip in
// between and the first list a stream gets is the current one. The database holds the stream
// weakly: the caller must keep the returned pointer, or updates stop. The result of rules() is
// pushed as it is, so a failed read reaches the stream as an error.
std::shared_ptr<RuleStream> TolvaDatabase::observeRules() {
    auto stream = std::make_shared<RuleStream>();
    std::lock_guard lock(observersMutex_);
    ruleObservers_.push_back(stream);
    stream->push(rules());
    return stream;
}

void TolvaDatabase::publishRules() {
    // Reading and handing out under one lock keeps every stream's lists in commit order.
    std::lock_guard lock(observersMutex_);
    std::erase_if(ruleObservers_, [](const std::weak_ptr<RuleStream>& observer) { return observer.expired(); });
    if (ruleObservers_.empty()) return;
    const auto current = rules();
    for (const auto& observer : ruleObservers_) {
        // The owner may let go of its stream after the clean-up above, so the pointer is tested
        // again here.
        if (auto stream = observer.lock()) stream->push(current);
    }
}

std::expected<int, DatabaseError> TolvaDatabase::expireRules(const Boot& boot, const LifetimeContext& context) {
    auto expired = pool_->write([&](Connection& connection) -> std::expected<int, DatabaseError> {
        int count = 0;
        // When both the stored and the current boot have an id, the ids alone decide. Otherwise
        // the times must match, and a missing or unreadable stored time counts as a reboot. For
        // example, with equal ids, a stored time of 100 and a current one of 160, the boot is the
        // same: the rules stay and the time is rewritten to 160 below.
        const auto storedTime = TOLVA_TRY(selectSetting(connection, bootTimeKey));
        const auto storedID = TOLVA_TRY(selectSetting(connection, bootIDKey));
        // The boot time alone would read a step of the wall clock between two starts as a reboot.
        const bool sameBoot =
            boot.id && storedID ? *storedID == *boot.id : storedTime && parseBootTime(*storedTime) == boot.time;
        if (!sameBoot) {
            // After a reboot a process id names another process, so rules tied to a process go
            // with the rules until restart; probing them could keep them alive for a stranger.
            count += TOLVA_TRY(deleteCounting(
                connection, "DELETE FROM rules WHERE lifetimeKind IN ('untilRestart', 'untilAppQuits')"));
        }
        if (!storedTime || parseBootTime(*storedTime) != boot.time)
            TOLVA_TRY(replaceSetting(connection, bootTimeKey, std::to_string(boot.time)));
        // A boot without an id leaves the stored one untouched.
        if (boot.id && storedID != boot.id) TOLVA_TRY(replaceSetting(connection, bootIDKey, *boot.id));
        // The ids are collected into a vector first, so no row is deleted while the SELECT is
        // still stepping over the table. After a reboot the DELETE above has already removed these
        // rules and the list is empty.
        for (const std::string& id : TOLVA_TRY(rulesWhoseProcessIsGone(connection, context))) {
            count += TOLVA_TRY(deleteCounting(connection, "DELETE FROM rules WHERE id = ?", id));
        }
        return count;
    });
    if (expired && *expired > 0) publishRules();
    return expired;
}

// Settings that were never stored give the defaults, while stored text that does not decode is an
// error, so a caller can tell damaged settings from absent ones.
std::expected<FilterSettings, DatabaseError> TolvaDatabase::filterSettings() {
    const auto text = TOLVA_TRY(storedText(filterSettingsKey));
    if (!text) return FilterSettings{};
    auto settings = JSON::decodeOrError<FilterSettings>(JSON::bytesOf(*text));
    if (!settings) return std::unexpected(DatabaseError::coding("stored filter settings: " + settings.error().message));
    return *settings;
}

std::expected<void, DatabaseError> TolvaDatabase::saveFilterSettings(const FilterSettings& settings) {
    return setValue(settings, filterSettingsKey);
}

std::expected<std::optional<std::string>, DatabaseError> TolvaDatabase::storedText(std::string_view key) {
    return pool_->read([&](Connection& connection) { return selectSetting(connection, key); });
}

std::expected<void, DatabaseError> TolvaDatabase::storeText(std::string_view key, std::string_view text) {
    return pool_->write([&](Connection& connection) { return replaceSetting(connection, key, text); });
}

}  // namespace tolva
