/*
 * Holds rules, settings and usage in memory and carries changes to the database and the filter
 * client. A rule change is saved first, then read back by reload and sent as a whole list by
 * pushRules. Filter settings go the other way: memory changes first, then persistFilterSettings
 * stores and sends the record, either at once or through a job on writer_ that returns by gui_.
 * Such a job uses settingsGeneration_ and alive_ to learn whether its record is outdated or the
 * store is gone.
 */
#include "rules/RuleStore.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

#include "Log.h"
#include "database/TolvaDatabase.h"
#include "flow/FlowEvent.h"
#include "foundation/AssignIfChanged.h"
#include "foundation/SerialQueue.h"
#include "json/JSON.h"
#include "link/ExtensionClient.h"
#include "net/IPList.h"
#include "rulelist/RuleDedupe.h"
#include "scheduling/GuiQueue.h"

namespace sentora {
namespace {

using tolva::assignIfChanged;

bool livesOnce(const tolva::Rule& rule) { return rule.lifetime.kind() == tolva::Lifetime::Kind::once; }

// A new entry starts at zero hits, so the first event brings it to 1. Events may come out of
// order: times 10 and then 7 give 2 hits and a last use of 10.
void count(RuleStore::Usage& table, const tolva::UUID& id, tolva::Date at) {
    auto [entry, added] = table.try_emplace(id, tolva::RuleUsage{.hits = 0, .lastUsed = at});
    entry->second.hits += 1;
    entry->second.lastUsed = std::max(entry->second.lastUsed, at);
}

}  // namespace

RuleStore::~RuleStore() {
    // The pointer exists only once a settings writer was set. Clearing it makes a callback that
    // still arrives return before it touches the store.
    if (alive_) *alive_ = nullptr;
}

std::vector<std::string> RuleStore::sortedOnce(std::vector<std::string> entries) {
    std::ranges::sort(entries);
    // std::unique drops only equal neighbours, hence the sort first: b, a, b becomes a, b, b and
    // then a, b.
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

// ---- Observable values ----

void RuleStore::setRules(std::vector<tolva::Rule> rules) {
    if (rules_.assign(std::move(rules))) Q_EMIT rulesChanged();
}

void RuleStore::setFilterSettings(tolva::FilterSettings settings) {
    if (!assignIfChanged(filterSettings_, std::move(settings))) return;
    // Moves only on a real change, so setting equal settings again does not make a record already
    // on its way count as outdated.
    ++settingsGeneration_;
    Q_EMIT filterSettingsChanged();
}

void RuleStore::setAppSettings(AppSettings settings) {
    if (assignIfChanged(appSettings_, std::move(settings))) Q_EMIT appSettingsChanged();
}

void RuleStore::setUsage(Usage usage) {
    if (assignIfChanged(usage_, std::move(usage))) Q_EMIT usageChanged();
}

// Stores and sends even when the settings are equal to the current ones and no signal was emitted.
void RuleStore::applyFilterSettings(tolva::FilterSettings settings) {
    setFilterSettings(std::move(settings));
    persistFilterSettings(true);
}

void RuleStore::applyAppSettings(AppSettings settings) {
    setAppSettings(std::move(settings));
    storeAppSettings();
}

void RuleStore::editFilterSettings(const std::function<void(tolva::FilterSettings&)>& change) {
    // The change works on a copy because setFilterSettings compares with the current record;
    // edited in place, both would be equal and neither the signal nor the new generation would
    // come.
    auto settings = filterSettings_;
    change(settings);
    applyFilterSettings(std::move(settings));
}

void RuleStore::editAppSettings(const std::function<void(AppSettings&)>& change) {
    auto settings = appSettings_;
    change(settings);
    applyAppSettings(std::move(settings));
}

void RuleStore::applyThreatLists(ThreatLists lists, std::optional<ThreatLists> copy) {
    // The comparison minds the order of entries, so the same lists in another order count as new.
    // Equal lists end here without being stored or sent, unlike in applyFilterSettings.
    if (lists.domains == filterSettings_.threatDomains && lists.addresses == filterSettings_.threatIPs) return;
    // After the two swaps `lists` holds the old entries, which the end of the method hands to the
    // writer.
    filterSettings_.threatDomains.swap(lists.domains);
    filterSettings_.threatIPs.swap(lists.addresses);
    ++settingsGeneration_;
    Q_EMIT filterSettingsChanged();
    if (!writer_ || !copy) {
        persistFilterSettings(true);
    } else {
        // The record without its lists is small: copied with them set aside, then given the copy
        // made elsewhere.
        auto domains = std::exchange(filterSettings_.threatDomains, {});
        auto addresses = std::exchange(filterSettings_.threatIPs, {});
        // Until the moves back, filterSettings_ has no threat lists, so nothing that reads it,
        // such as a signal, may run in between.
        auto record = filterSettings_;
        filterSettings_.threatDomains = std::move(domains);
        filterSettings_.threatIPs = std::move(addresses);
        // Nothing compares the copy with the lists in memory, so the caller must pass equal ones:
        // the copy is what gets stored and encoded.
        record.threatDomains = std::move(copy->domains);
        record.threatIPs = std::move(copy->addresses);
        persistFilterSettings(true, std::move(record));
    }
    // The old lists are large too: they go with a job of the writer rather than here.
    if (writer_) writer_->async([old = std::move(lists)] {});
}

void RuleStore::pushFilterSettings() { persistFilterSettings(false); }

// A writer needs a queue with it, since persistFilterSettings looks only at writer_ before it
// posts to gui_. A second call makes a new alive_ pointer, so callbacks of jobs queued earlier
// find theirs expired and send nothing.
void RuleStore::setSettingsWriter(std::shared_ptr<tolva::SerialQueue> writer, std::shared_ptr<GuiQueue> gui) {
    writer_ = std::move(writer);
    gui_ = std::move(gui);
    alive_ = std::make_shared<RuleStore*>(this);
}

void RuleStore::storeFilterSettings() {
    if (!db_) return;
    if (!writer_) {
        (void)db_->saveFilterSettings(filterSettings_);
        return;
    }
    // The job owns a copy of the settings and a share of the database, so it needs nothing from
    // the store when it runs.
    writer_->async([db = db_, settings = filterSettings_] { (void)db->saveFilterSettings(settings); });
}

void RuleStore::storeAppSettings() {
    // Written right here even when a writer is set, unlike the filter settings.
    if (db_) (void)db_->setValue(appSettings_, AppSettings::storageKey);
}

void RuleStore::persistFilterSettings(bool store, std::optional<tolva::FilterSettings> copy) {
    // Without the database these are defaults, not the user's: the filter keeps its own.
    if (!db_) return;
    if (!writer_) {
        if (store) (void)db_->saveFilterSettings(filterSettings_);
        if (client_) client_->sendSettings(filterSettings_);
        return;
    }
    // All the job needs is captured now, on the GUI thread, since the writer must not read members
    // that may change or be gone. The generation taken here is the one the record belongs to.
    writer_->async([record = copy ? std::move(*copy) : filterSettings_, store, db = db_,
                    generation = settingsGeneration_, gui = gui_, alive = std::weak_ptr<RuleStore*>(alive_)] {
        if (store) (void)db->saveFilterSettings(record);
        // Held by a shared pointer, so copying the callback does not copy the bytes and its const
        // body can still move them out.
        auto payload = std::make_shared<tolva::JSON::Bytes>(tolva::JSON::encode(record));
        gui->post([payload, generation, alive] {
            const auto held = alive.lock();
            // An expired pointer and a null one both mean the store is gone. Check and use run on
            // the GUI thread, where the store lives, so it cannot go away between them.
            if (!held || !*held) return;
            RuleStore& self = **held;
            if (!self.client_) return;
            // Settings changed meanwhile: what goes to the filter is what holds now.
            if (self.settingsGeneration_ != generation) {
                // A record queued at generation 4 that returns when the count is 5 is dropped, and
                // the current settings are queued afresh under 5. This push does not store; that
                // is left to the change itself.
                self.pushFilterSettings();
                return;
            }
            self.client_->sendEncodedSettings(std::move(*payload));
        });
    });
}

// ---- Rules ----

const tolva::Rule* RuleStore::rule(const std::optional<tolva::UUID>& id) const {
    if (!id) return nullptr;
    // The result points into the list held by rules_, so it must not be kept across a change of
    // the rules. The setters below copy the rule before they call upsert.
    const auto found = std::ranges::find(rules(), *id, &tolva::Rule::id);
    return found == rules().end() ? nullptr : &*found;
}

std::expected<bool, tolva::DatabaseError> RuleStore::readRules() {
    KeyedRules::Reading reading(rules_);
    TOLVA_TRY(db_->readRuleTexts([&](std::string_view text) { reading.add(text); }));
    return reading.finish();
}

void RuleStore::reload() {
    if (!db_) return;
    // The first test asks whether the read succeeded, the second whether the rules differ; a
    // failed read emits nothing.
    if (const auto changed = readRules(); changed && *changed) Q_EMIT rulesChanged();
}

void RuleStore::pushRules() {
    // An empty list from a store that could not load would erase the rules the filter keeps.
    if (client_ && db_) client_->sendRules(rules());
}

RuleStore::Upserted RuleStore::upsert(const tolva::Rule& rule) {
    // Comes before the database check, so such a rule counts as a success even without a database.
    if (livesOnce(rule)) return rule.id;
    if (!db_) return std::unexpected(loadError_.value_or("no database"));
    // A rule with the key of another takes that rule's place and identifier.
    auto stored = rule;
    // If A is stored and a new rule B has the same key, B's content is saved under A, and A is
    // what the caller gets back.
    if (const auto other = rules_.otherWithKey(tolva::RuleDedupe::key(rule), rule.id)) stored.id = *other;
    if (auto saved = db_->saveRule(stored); !saved) {
        tolva::platform::logger("rules")->error("upsert: {}", saved.error().message);
        return std::unexpected(saved.error().message);
    }
    // The save touched only the database while pushRules sends the list in memory, so the reload
    // has to come first.
    reload();
    pushRules();
    return stored.id;
}

void RuleStore::addRules(std::span<const tolva::Rule> rules) {
    // A rule added here is matched by the rules after it.
    std::unordered_map<std::string, std::vector<tolva::UUID>> idsByKey;
    // keys() and rules() run in parallel: the key at an index belongs to the rule at that index.
    for (std::size_t index = 0; index < rules_.rules().size(); ++index)
        idsByKey[rules_.keys()[index]].push_back(rules_.rules()[index].id);
    std::vector<tolva::Rule> saving;
    for (const auto& given : rules) {
        if (livesOnce(given)) continue;
        auto& sameKey = idsByKey[tolva::RuleDedupe::key(given)];
        auto stored = given;
        // The first other rule with the key lends its identifier, as in upsert.
        const auto other = std::ranges::find_if(sameKey, [&](const tolva::UUID& id) { return id != given.id; });
        // With nothing stored under a key and B and C given with it, B joins the list, then C
        // finds B and is saved under B's identifier.
        if (other != sameKey.end()) {
            stored.id = *other;
        } else {
            sameKey.push_back(given.id);
        }
        saving.push_back(std::move(stored));
    }
    if (db_ && !saving.empty()) {
        // A failure is only logged, as there is no result to report it in; the reload and the push
        // below run either way.
        if (auto saved = db_->saveRules(saving); !saved) {
            tolva::platform::logger("rules")->error("addRules: {}", saved.error().message);
        }
    }
    reload();
    pushRules();
}

void RuleStore::deleteRules(const std::set<tolva::UUID>& ids) {
    if (db_) {
        // Failures are passed over one by one; the reload afterwards brings back what the database
        // really holds.
        for (const auto& id : ids) (void)db_->deleteRule(id);
    }
    reload();
    pushRules();
}

void RuleStore::setEnabled(bool enabled, const tolva::UUID& ruleID) {
    const auto* found = rule(ruleID);
    if (!found) return;
    auto changed = *found;
    changed.enabled = enabled;
    (void)upsert(changed);
}

void RuleStore::setQuick(bool quick, const tolva::UUID& ruleID) {
    const auto* found = rule(ruleID);
    if (!found) return;
    auto changed = *found;
    changed.setQuick(quick);
    (void)upsert(changed);
}

void RuleStore::setGroupEnabled(bool enabled, const std::string& group) {
    if (db_) {
        for (const auto& member : rules()) {
            // A rule without a group never equals `group`, not even an empty one. Rules already in
            // the wanted state are not written again.
            if (member.group != group || member.enabled == enabled) continue;
            auto changed = member;
            changed.enabled = enabled;
            (void)db_->saveRule(changed);
        }
    }
    // Waits until the loop is done, because reading the rules back may replace the list being
    // walked. It also keeps the whole group to one push.
    reload();
    pushRules();
}

std::vector<std::string> RuleStore::groupNames() const {
    std::vector<std::string> names;
    for (const auto& member : rules()) {
        if (member.group) names.push_back(*member.group);
    }
    return sortedOnce(std::move(names));
}

// ---- Filter settings ----

void RuleStore::switchProfile(const std::optional<std::string>& name) {
    if (name == filterSettings_.activeProfile) return;
    auto settings = filterSettings_;
    settings.activeProfile = name;
    if (name) {
        const auto& places = appSettings_.profiles;
        const auto place = std::ranges::find(places, *name, &ProfileConfig::name);
        // The current level stays when no place has that name or the place sets none. Clearing the
        // active place leaves the level as it is too.
        if (place != places.end() && place->securityLevel) settings.securityLevel = *place->securityLevel;
    }
    applyFilterSettings(std::move(settings));
}

std::vector<std::string> RuleStore::editFilterList(std::string_view text) {
    auto parsed = tolva::IPList::parse(text);
    auto settings = filterSettings_;
    settings.ipBlocklist.insert(settings.ipBlocklist.end(), parsed.accepted.begin(), parsed.accepted.end());
    // Entries already on the list are merged here: b on the list and a, b in the text give a, b.
    settings.ipBlocklist = sortedOnce(std::move(settings.ipBlocklist));
    applyFilterSettings(std::move(settings));
    // A member of a local is not moved by a plain return, so the move is spelled out to spare a
    // copy.
    return std::move(parsed.rejected);
}

// ---- Usage ----

void RuleStore::recordUsage(std::span<const tolva::FlowEvent> events) {
    bool counted = false;
    for (const auto& event : events) {
        // Other kinds of event add no hit, even when they name a rule.
        if (event.kind != tolva::FlowEvent::Kind::opened && event.kind != tolva::FlowEvent::Kind::blocked) continue;
        if (!event.matchedRuleID) continue;
        // Each hit goes into both tables: the pending one is emptied after a write to the
        // database, while usage_ keeps the running total.
        count(pendingUsage_, *event.matchedRuleID, event.timestamp);
        count(usage_, *event.matchedRuleID, event.timestamp);
        counted = true;
    }
    // A batch that counts something always changes the usage.
    if (counted) Q_EMIT usageChanged();
}

// ---- What decided a flow ----

std::optional<std::string> RuleStore::blockReason(const std::optional<tolva::UUID>& id) const {
    if (!id) return std::nullopt;
    // Explained from the rules and security level that hold now, not those at the time of the
    // flow, so the answer can change after an edit.
    auto explained = BlockReasons::explain(*id, rules(), filterSettings_.securityLevel);
    return explained ? std::optional(std::move(explained->reason)) : std::nullopt;
}

std::optional<BlockReasonBadge> RuleStore::blockReasonBadge(const std::optional<tolva::UUID>& id) const {
    if (!id) return std::nullopt;
    // Built from the same explanation as blockReason, so text and badge agree while rules and
    // level stay the same.
    const auto explained = BlockReasons::explain(*id, rules(), filterSettings_.securityLevel);
    return explained ? std::optional(BlockReasons::badge(*explained)) : std::nullopt;
}

std::optional<std::string> RuleStore::blockMascot(const std::optional<tolva::UUID>& id) const {
    if (!id) return std::nullopt;
    auto explained = BlockReasons::explain(*id, rules(), filterSettings_.securityLevel);
    return explained ? std::optional(std::move(explained->mascot)) : std::nullopt;
}

}  // namespace sentora
