#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "database/RuleUsage.h"
#include "foundation/UUID.h"
#include "rules/AppSettings.h"
#include "rules/BlockReasons.h"
#include "rules/BuiltInRules.h"
#include "rules/KeyedRules.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"
#include "sqlite/DatabaseError.h"

namespace tolva {
class TolvaDatabase;
struct FlowEvent;
struct LifetimeContext;
}  // namespace tolva

namespace tolva {
class SerialQueue;
}

namespace sentora {

class ExtensionClient;
class GuiQueue;
class Scheduler;

// The user's rules, the filter's and the application's settings and the rules' usage: loaded
// from the shared database when made, written through on every rule change, read back after
// it and sent whole to the filter. Lives on the GUI thread. Without a database it holds what
// it was given in memory and sends the filter nothing: an empty or default push would replace
// what the filter keeps.
class RuleStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the rule store: model.rules")

public:
    using Usage = std::unordered_map<tolva::UUID, tolva::RuleUsage>;

    // The database the store loads from, or why there is none. Without a handle and without
    // an error the store runs without one on purpose (snapshot mode).
    struct Opened {
        std::shared_ptr<tolva::TolvaDatabase> database;
        std::optional<std::string> error;

        static Opened at(const std::filesystem::path& file);
        // The shared database where it normally lives.
        static Opened atDefaultLocation();
    };

    // What the load asks of the machine: which boot this is and whether processes still run,
    // to expire rules whose lifetime has ended.
    struct Machine {
        std::int64_t bootTime = 0;
        std::optional<std::string> bootID;
        const tolva::LifetimeContext* lifetimes = nullptr;  // none: no process counts as gone

        static Machine current();
    };

    // Loads everything; `builtInRemotes` are the destinations allowed for every app by rules of
    // the group "Built-in".
    RuleStore(Opened opened, const Machine& machine, const Scheduler& clock,
              std::vector<tolva::RemoteMatcher> builtInRemotes = BuiltInRules::remotes(), QObject* parent = nullptr);
    ~RuleStore() override;

    // The open database, shared with the services that keep tables of their own in it.
    std::shared_ptr<tolva::TolvaDatabase> db() const { return db_; }
    // Why the database could not be loaded.
    const std::optional<std::string>& loadError() const { return loadError_; }

    // ---- Observable values: an equal value is kept without a signal; nothing is stored or sent ----
    const std::vector<tolva::Rule>& rules() const { return rules_.rules(); }
    void setRules(std::vector<tolva::Rule> rules);
    const tolva::FilterSettings& filterSettings() const { return filterSettings_; }
    void setFilterSettings(tolva::FilterSettings settings);
    const AppSettings& appSettings() const { return appSettings_; }
    void setAppSettings(AppSettings settings);
    const Usage& usage() const { return usage_; }
    void setUsage(Usage usage);

    // Assigns, stores (with a database) and sends (with a database) the filter settings.
    void applyFilterSettings(tolva::FilterSettings settings);
    // The filter's two threat lists.
    struct ThreatLists {
        std::vector<std::string> domains;
        std::vector<std::string> addresses;
    };
    // The same for new threat lists, which take the old ones' place without a copy; `copy`, the
    // same lists again, made off the GUI thread, spares the writer's copy too.
    void applyThreatLists(ThreatLists lists, std::optional<ThreatLists> copy = std::nullopt);
    // Sends the filter settings (with a database).
    void pushFilterSettings();
    // From now on the settings are encoded, stored and made ready to send on `writer`, and sent
    // back on the GUI thread: large threat lists cost the GUI thread a copy, not their JSON. The
    // sends keep the order of the changes; one overtaken by a newer change is not sent.
    void setSettingsWriter(std::shared_ptr<tolva::SerialQueue> writer, std::shared_ptr<GuiQueue> gui);
    // Assigns and stores (with a database) the application settings.
    void applyAppSettings(AppSettings settings);
    // Applies a copy of the current record, changed by `change`: the one way an operation changes
    // part of a record. A failed store is ignored: the record in memory is the new one.
    void editFilterSettings(const std::function<void(tolva::FilterSettings&)>& change);
    void editAppSettings(const std::function<void(AppSettings&)>& change);

    // ---- Rules ----
    const tolva::Rule* rule(const std::optional<tolva::UUID>& id) const;
    // Where `upsert` stored a rule, or why it could not (the stored rules are then unchanged).
    using Upserted = std::expected<tolva::UUID, std::string>;
    // Stores a rule, or puts it in place of the rule with the same key under that rule's id;
    // a rule for one connection only is not kept (its own id comes back). Reloads and pushes.
    Upserted upsert(const tolva::Rule& rule);
    // The same for many rules, matched against each other too; pushes once.
    void addRules(std::span<const tolva::Rule> rules);
    void deleteRules(const std::set<tolva::UUID>& ids);
    void setEnabled(bool enabled, const tolva::UUID& ruleID);
    void setQuick(bool quick, const tolva::UUID& ruleID);
    // Every rule whose group is exactly `group`.
    void setGroupEnabled(bool enabled, const std::string& group);
    // The groups in use, each once, in plain text order.
    std::vector<std::string> groupNames() const;

    // ---- Filter settings ----
    // Makes a place active, with its security mode when it has one; nothing when it already is.
    void switchProfile(const std::optional<std::string>& name);
    // Adds the addresses and ranges of `text` to the IP blocklist; gives the entries it rejected.
    std::vector<std::string> editFilterList(std::string_view text);

    // ---- Usage ----
    // Counts a hit for every opened or blocked event that names what decided it.
    void recordUsage(std::span<const tolva::FlowEvent> events);
    // Counted since the last write to the database; the model writes and empties it.
    Usage& pendingUsage() { return pendingUsage_; }

    // ---- The filter ----
    // The client the rules and settings go to; held, not owned.
    void setExtensionClient(ExtensionClient* client) { client_ = client; }
    ExtensionClient* extensionClient() const { return client_; }
    // Sends the whole rule list; nothing without a database or a client.
    void pushRules();

    // ---- What decided a flow ----
    std::optional<std::string> blockReason(const std::optional<tolva::UUID>& id) const;
    std::optional<BlockReasonBadge> blockReasonBadge(const std::optional<tolva::UUID>& id) const;
    std::optional<std::string> blockMascot(const std::optional<tolva::UUID>& id) const;

Q_SIGNALS:
    void rulesChanged();
    void filterSettingsChanged();
    void appSettingsChanged();
    void usageChanged();

private:
    // Construction, in RuleStoreLoad.cpp.
    void load(const Machine& machine);
    void mergeDuplicates();
    void alignEnforcing();
    void moveBlocklist();
    void addBuiltInRules(std::span<const tolva::RemoteMatcher> remotes);

    // Each entry once, in plain text order.
    static std::vector<std::string> sortedOnce(std::vector<std::string> entries);
    // Reads the stored rules into the list: whether they changed, or why they could not be read.
    std::expected<bool, tolva::DatabaseError> readRules();
    void reload();
    void storeFilterSettings();
    void storeAppSettings();
    // Sends the settings in memory (`copy`: an equal record made elsewhere), first storing them
    // when `store`.
    void persistFilterSettings(bool store, std::optional<tolva::FilterSettings> copy = std::nullopt);

    std::shared_ptr<tolva::TolvaDatabase> db_;
    std::optional<std::string> loadError_;
    const Scheduler& clock_;
    KeyedRules rules_;
    tolva::FilterSettings filterSettings_;
    AppSettings appSettings_;
    Usage usage_;
    Usage pendingUsage_;
    ExtensionClient* client_ = nullptr;
    std::shared_ptr<tolva::SerialQueue> writer_;
    std::shared_ptr<GuiQueue> gui_;
    // Moves with every change of the filter settings in memory.
    std::uint64_t settingsGeneration_ = 0;
    // Owned by the jobs on the writer, which may outlive the store.
    std::shared_ptr<RuleStore*> alive_;
};

}  // namespace sentora
