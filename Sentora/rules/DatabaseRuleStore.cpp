/*
 * Loads rules, filter settings and usage from the database once, then serves them from memory. Any
 * failure to find, open or read the rules goes through `fail`, which drops the database and keeps
 * the reason; a null `db_` is from then on the sign of a memory-only store. Setters change only
 * the copies held here, and `pushRules` sends the rules to the filter's client.
 */
#include "rules/DatabaseRuleStore.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "Log.h"
#include "database/TolvaDatabase.h"
#include "flow/FlowEvent.h"
#include "link/ExtensionClient.h"

namespace sentora {

DatabaseRuleStore::DatabaseRuleStore(const std::filesystem::path& file) {
    auto opened = tolva::TolvaDatabase::open(file);
    if (!opened) {
        fail(opened.error().message);
        return;
    }
    db_ = std::move(*opened);
    load();
}

DatabaseRuleStore::DatabaseRuleStore(std::shared_ptr<tolva::TolvaDatabase> database) : db_(std::move(database)) {
    if (db_) load();
}

std::unique_ptr<DatabaseRuleStore> DatabaseRuleStore::openDefault() {
    auto file = tolva::TolvaDatabase::defaultURL();
    if (!file) {
        // The typed null pointer selects the constructor that accepts no database, so nothing is
        // loaded before `fail` records the reason.
        auto store = std::make_unique<DatabaseRuleStore>(std::shared_ptr<tolva::TolvaDatabase>());
        store->fail(file.error().message);
        return store;
    }
    return std::make_unique<DatabaseRuleStore>(*file);
}

void DatabaseRuleStore::load() {
    auto rules = db_->rules();
    if (!rules) {
        fail(rules.error().message);
        return;
    }
    rules_ = std::move(*rules);
    // Settings that cannot be read keep their defaults; the rules alone decide whether the
    // database is usable.
    if (auto settings = db_->filterSettings()) filterSettings_ = std::move(*settings);
    if (auto usage = db_->ruleUsage()) usage_ = std::move(*usage);
}

void DatabaseRuleStore::fail(std::string error) {
    // Also drops a database that opened but whose rules could not be read, so that `pushRules`
    // does not send the empty list. The error is logged before it is moved away.
    db_.reset();
    tolva::platform::logger("rules")->error("open DB: {}", error);
    loadError_ = std::move(error);
}

void DatabaseRuleStore::recordUsage(std::span<const tolva::FlowEvent> events) {
    for (const auto& event : events) {
        // Only an opened or blocked event counts as a hit; other kinds leave the tables alone.
        if (event.kind != tolva::FlowEvent::Kind::opened && event.kind != tolva::FlowEvent::Kind::blocked) continue;
        if (!event.matchedRuleID) continue;
        // Each hit goes into both the running totals and the pending table that `pendingUsage`
        // hands out. A rule seen for the first time gets its entry here.
        for (auto* table : {&usage_, &pendingUsage_}) {
            auto& usage = (*table)[*event.matchedRuleID];
            usage.hits += 1;
            // Events may come out of order: with a last use at 200, an event from 150 leaves it at
            // 200.
            usage.lastUsed.secondsSince1970 =
                std::max(usage.lastUsed.secondsSince1970, event.timestamp.secondsSince1970);
        }
    }
}

void DatabaseRuleStore::pushRules() {
    // A store without its database pushes nothing: an empty list would erase the rules
    // the filter keeps.
    if (!client_ || !db_) return;
    client_->sendRules(rules_);
}

}  // namespace sentora
