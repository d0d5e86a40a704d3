#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ProcessTable.h"
#include "attribution/IdentityResolving.h"
#include "database/TolvaDatabase.h"
#include "engine/RuleEngine.h"
#include "foundation/Clock.h"
#include "foundation/RepeatingTimer.h"
#include "foundation/SerialQueue.h"
#include "inspection/DNSCache.h"
#include "inspection/FlowInspectionTracker.h"
#include "link/EventBatcher.h"
#include "prompts/PromptCoordinator.h"
#include "provider/PausedFlow.h"
#include "service/ExtensionXPCServer.h"
#include "service/FilterServiceDelegate.h"
#include "source/FlowSource.h"
#include "tracker/FlowTracker.h"

namespace spdlog {
class logger;
}

namespace tolva {

// The filter: the one object that owns its state for the life of the process. It loads the
// stored rules, settings and shields at start, compiles them into the rule engine, listens for
// the application, takes its pushes (storing each where the next start finds it), decides the
// flows the source hands it, holds the flows that wait for a prompt, and reports flow events
// back in batches.
//
// Threads: the source's callbacks run on the source's threads; `work` (serial) runs the prompt
// timer, all prompt work and every push from the application, in arrival order; the server has
// its own queue. `mutex_` guards the engine and its inputs, the settings, the health flag, the
// inspection state and the server handle; decisions copy what they need under it and work on
// the copy. The engine is rebuilt only on `work` (or while loading, before anything else runs),
// outside the lock, and swapped in under it.
class FilterDataProvider final : public FlowSource::Delegate,
                                 public FilterServiceDelegate,
                                 public std::enable_shared_from_this<FilterDataProvider> {
public:
    using DatabaseLocation = std::function<std::expected<std::filesystem::path, DatabaseError>()>;

    // What the provider is given: the daemon hands in the real ones, tests fakes and a virtual
    // clock. Queues, clock, source and process table must outlive the provider.
    struct Environment {
        const Clock& clock;
        SerialQueue& work;
        SerialQueue& listenerQueue;
        SerialQueue& batcherQueue;
        FlowSource& source;
        std::shared_ptr<IdentityResolving> identities;
        ExtensionXPCServer::Configuration server;
        // Where the database file is (or goes); the shield file lies beside it.
        DatabaseLocation databaseLocation = [] { return TolvaDatabase::defaultURL(); };
        const platform::ProcessTable& processes = platform::ProcessTable::system();
        // The host categories every engine is built with.
        std::shared_ptr<const Categorizer> categorizer = sharedCategorizer();
    };

    static constexpr std::size_t dnsCapacity = 20'000;
    static constexpr double dnsMinimumLifetime = 600;
    static constexpr std::size_t eventCapacity = 5'000;
    static constexpr double eventFlushesPerSecond = 10;
    static constexpr double promptTick = 1;
    static constexpr std::string_view shieldFileName = "shields.fsh";

    static std::shared_ptr<FilterDataProvider> make(Environment environment);
    // The process's own categorizer, loaded from the module's resources on first use.
    static std::shared_ptr<const Categorizer> sharedCategorizer();
    ~FilterDataProvider() override;

    // Loads the stored state, starts listening for the application and the prompt timer, and
    // has the source hand over every flow. `done` gets the source's error, if any; the loaded
    // state is in force either way.
    void startFilter(FlowSource::Completion done);
    // Stops the timer, resumes every paused flow with the default action, stops the server and
    // then calls `done`. `reason` is only logged.
    void stopFilter(int reason, std::move_only_function<void()> done);

    // Whether an application is registered to be asked now.
    bool applicationIsRegistered() const;

    // FlowSource::Delegate
    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override;
    DataVerdict handleInboundData(const SourceFlow& flow, std::uint64_t offset,
                                  std::span<const std::uint8_t> bytes) override;
    DataVerdict handleOutboundData(const SourceFlow& flow, std::uint64_t offset,
                                   std::span<const std::uint8_t> bytes) override;
    DataVerdict handleInboundDataComplete(const SourceFlow& flow) override;
    DataVerdict handleOutboundDataComplete(const SourceFlow& flow) override;
    void handleReport(const FlowReport& report) override;

    // FilterServiceDelegate
    bool isHealthy() const override;
    FilterSettings currentSettings() const override;
    std::vector<FlowEvent> openFlows() const override;
    void rulesDidChange(std::vector<Rule> rules) override;
    void settingsDidChange(FilterSettings settings) override;
    void defaultActionDidChange(bool allow) override;
    void shieldsDidChange(ShieldSet shields) override;
    void appDisconnected() override;

private:
    friend class FilterDataProviderTestPeer;

    // How paused flows end: with an answer, or with the default action of the moment.
    enum class Outcome { allow, deny, defaultAction };

    explicit FilterDataProvider(Environment environment);

    // Start-up.
    void loadState();
    void failLoading(const DatabaseError& error);

    // The engine from the current inputs; on `work` only (or while loading).
    void rebuildEngine();

    // On `work`.
    void expirePrompts();
    void applyRules(std::vector<Rule> rules);
    void applySettings(FilterSettings settings);
    void applyShields(ShieldSet shields);
    void resumeFlows(std::vector<PausedFlow> flows, Outcome outcome, std::optional<UUID> ruleID);

    // What the source does with flows while the filter cannot answer.
    static FlowStance stance(const FilterSettings& settings) {
        return {.defaultAllow = settings.defaultAllow, .killSwitch = settings.killSwitch};
    }

    // Shared by every path that lets a flow go on.
    void recordAllowed(const FlowEvent& event);
    NewFlowVerdict allowVerdict(const FlowEvent& event);

    std::shared_ptr<ExtensionXPCServer> server() const;
    std::shared_ptr<TolvaDatabase> database() const;

    Environment environment_;
    const std::shared_ptr<spdlog::logger> log_;
    const std::shared_ptr<IdentityResolving> identities_;
    FlowTracker tracker_;
    DNSCache dns_;
    EventBatcher batcher_;
    SerialQueue& work_;
    std::unique_ptr<RepeatingTimer> timer_;  // touched by start and stop only

    mutable std::mutex mutex_;
    std::shared_ptr<ExtensionXPCServer> server_;
    std::shared_ptr<TolvaDatabase> db_;
    FlowInspectionTracker inspection_;
    std::shared_ptr<const RuleEngine> engine_;
    std::vector<Rule> persistedRules_;  // never a rule that lives once
    std::shared_ptr<const ShieldSet> shields_;
    std::vector<Rule> provisionalRules_;
    FilterSettings settings_;
    bool healthy_ = true;

    // Touched only on `work`.
    PromptCoordinator<PausedFlow> prompts_;
};

}  // namespace tolva
