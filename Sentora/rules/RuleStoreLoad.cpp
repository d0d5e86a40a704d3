/*
 * Builds the rule store's starting state from its database and settles it before the store is
 * used. The constructor runs its steps in a fixed order, each working on the rules, usage and
 * settings the one before left in the members: read, merge duplicates, copy the enforcing switch,
 * move the blocklist, add built-in rules. A failed open, expiry or first read of the rules leaves
 * the store without a database. The later steps then work on memory alone or return early.
 */
#include <spdlog/spdlog.h>

#include <algorithm>

#include "Log.h"
#include "ProcessTable.h"
#include "database/TolvaDatabase.h"
#include "flow/LifetimeContext.h"
#include "flow/ProcessInfoProbe.h"
#include "rulelist/RuleDedupe.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

// Why a stage of the load failed, or nothing.
template <class T>
std::optional<std::string> failure(const std::expected<T, tolva::DatabaseError>& result) {
    return result ? std::nullopt : std::optional(result.error().message);
}

}  // namespace

// The result holds either a database or an error: a failed open is handed on as a value, and the
// constructor decides what to do with it.
RuleStore::Opened RuleStore::Opened::at(const std::filesystem::path& file) {
    auto opened = tolva::TolvaDatabase::open(file);
    if (!opened) return {.database = nullptr, .error = opened.error().message};
    return {.database = std::move(*opened), .error = std::nullopt};
}

RuleStore::Opened RuleStore::Opened::atDefaultLocation() {
    auto file = tolva::TolvaDatabase::defaultURL();
    if (!file) return {.database = nullptr, .error = file.error().message};
    return at(*file);
}

RuleStore::Machine RuleStore::Machine::current() {
    const auto& processes = tolva::platform::ProcessTable::system();
    return {.bootTime = tolva::ProcessInfoProbe::bootTime(processes),
            .bootID = processes.bootID(),
            .lifetimes = &tolva::LifetimeContext::system()};
}

RuleStore::RuleStore(Opened opened, const Machine& machine, const Scheduler& clock,
                     std::vector<tolva::RemoteMatcher> builtInRemotes, QObject* parent)
    : QObject(parent), db_(std::move(opened.database)), loadError_(std::move(opened.error)), clock_(clock) {
    // An error outranks a database that came with it. load() then skips its reading block and goes
    // straight to reporting the error.
    if (loadError_) db_.reset();
    load(machine);
    mergeDuplicates();
    alignEnforcing();
    moveBlocklist();
    addBuiltInRules(builtInRemotes);
    // Nothing is pushed: the model pushes everything each time the filter registers.
}

void RuleStore::load(const Machine& machine) {
    if (db_) {
        // Used when the machine brings no lifetimes: it answers true whatever it is asked, so no
        // process counts as gone.
        const tolva::LifetimeContext noneGone{[](std::int32_t, tolva::Date) { return true; }};
        // Expiry comes before readRules(), so the rules read into memory are those left after it.
        const auto expired = db_->expireRules({.time = machine.bootTime, .id = machine.bootID},
                                              machine.lifetimes ? *machine.lifetimes : noneGone);
        // The first failure is kept. If expiry failed, the next line sees loadError_ set and does
        // not read the rules.
        if (!loadError_) loadError_ = failure(expired);
        if (!loadError_) loadError_ = failure(readRules());
    }
    if (loadError_) {
        // The store runs without its database for the rest of the process.
        tolva::platform::logger("rules")->error("open DB: {}", *loadError_);
        db_.reset();
        return;
    }
    // Neither an error nor a database: the settings and usage keep the values they were built
    // with.
    if (!db_) return;
    // From here on a failed read is not fatal: the member keeps its present value and the database
    // stays in use.
    if (auto settings = db_->filterSettings()) {
        filterSettings_ = std::move(*settings);
    } else {
        tolva::platform::logger("rules")->error("filter settings: {}", settings.error().message);
    }
    // Two checks: the outer one for a read that worked, the inner one for a value being stored
    // under the key at all.
    if (auto stored = db_->value<AppSettings>(AppSettings::storageKey); stored && *stored) {
        appSettings_ = std::move(**stored);
    }
    if (auto usage = db_->ruleUsage()) usage_ = std::move(*usage);
}

void RuleStore::mergeDuplicates() {
    auto merged = tolva::RuleDedupe::merge(rules());
    if (merged.removed.empty()) return;
    Usage addedUsage;
    for (const auto& duplicate : merged.removed) {
        const auto used = usage_.find(duplicate.id);
        const auto kept = merged.replacements.find(duplicate.id);
        if (used != usage_.end() && kept != merged.replacements.end()) {
            // Several duplicates can lead to the same kept rule: the first creates its entry, the
            // others add to it. Duplicates with 3 and 4 hits together bring 7, with the later of
            // their two dates.
            auto [entry, added] =
                addedUsage.try_emplace(kept->second, tolva::RuleUsage{.lastUsed = used->second.lastUsed});
            entry->second.hits += used->second.hits;
            entry->second.lastUsed = std::max(entry->second.lastUsed, used->second.lastUsed);
        }
        if (db_) (void)db_->deleteRule(duplicate.id);
    }
    // addedUsage holds just what the removed rules bring, not the kept rule's own hits, so usage_
    // is read back from the database afterwards.
    if (db_) {
        (void)db_->recordRuleUsage(addedUsage);
        // The rules are read back too; the list merged in memory takes over only if that read
        // fails.
        if (!readRules()) rules_.assign(std::move(merged.kept));
        if (auto usage = db_->ruleUsage()) usage_ = std::move(*usage);
    } else {
        rules_.assign(std::move(merged.kept));
    }
    tolva::platform::logger("rules")->info("merged {} duplicate rules", merged.removed.size());
}

void RuleStore::alignEnforcing() {
    // The application's own switch decides whether the filter enforces.
    if (filterSettings_.enforcing == appSettings_.firewallEnabled) return;
    filterSettings_.enforcing = appSettings_.firewallEnabled;
    storeFilterSettings();
}

void RuleStore::moveBlocklist() {
    // Once the entries have been moved and the emptied list stored, later starts end here.
    if (appSettings_.blocklist.empty()) return;
    auto list = std::move(filterSettings_.ipBlocklist);
    list.insert(list.end(), appSettings_.blocklist.begin(), appSettings_.blocklist.end());
    filterSettings_.ipBlocklist = sortedOnce(std::move(list));
    // The filter's list is stored before the application's is cleared, so stopping between the two
    // leaves the entries in both places, not in neither.
    storeFilterSettings();
    appSettings_.blocklist.clear();
    storeAppSettings();
}

void RuleStore::addBuiltInRules(std::span<const tolva::RemoteMatcher> remotes) {
    if (!db_) return;
    bool added = false;
    for (const auto& remote : remotes) {
        auto builtIn = BuiltInRules::make(remote, clock_.now());
        // A rule for this destination that names no app and carries the built-in note counts as
        // the built-in, even if its action or other fields have been changed since. It is not
        // added a second time.
        const bool original = std::ranges::any_of(rules(), [&](const tolva::Rule& rule) {
            return !rule.app && rule.remote == remote && rule.note == BuiltInRules::note;
        });
        // The user's own rule for the destination stands: a built-in beside it would replace it
        // at the next start's merge of duplicates.
        const auto& keys = rules_.keys();
        if (original || std::ranges::find(keys, tolva::RuleDedupe::key(builtIn)) != keys.end()) continue;
        (void)db_->saveRule(builtIn);
        added = true;
    }
    // The loop saves to the database alone. One reload at the end brings the new rules into
    // memory, and a start that adds nothing skips it.
    if (added) reload();
}

}  // namespace sentora
