#pragma once

#include <sys/types.h>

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
#include "attribution/AgentResolving.h"
#include "attribution/IdentityResolving.h"
#include "database/TolvaDatabase.h"
#include "engine/RuleEngine.h"
#include "flow/Decision.h"
#include "flow/LifetimeContext.h"
#include "flow/ProcessLiveness.h"
#include "foundation/Clock.h"
#include "foundation/RepeatingTimer.h"
#include "foundation/SerialQueue.h"
#include "foundation/SnapshotCell.h"
#include "foundation/WorkerPool.h"
#include "inspection/FlowInspectionTracker.h"
#include "link/EventBatcher.h"
#include "names/ScopedDNSCache.h"
#include "prompts/PromptAnswer.h"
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

class ResolverMonitor;

// The filter: the one object that owns its state for the life of the process. It loads the
// stored rules, settings and shields at start, compiles them into the rule engine, listens for
// the application, takes its pushes (storing each where the next start finds it), decides the
// flows the source hands it, holds the flows that wait for a prompt, and reports flow events
// back in batches.
//
// Threads: the source's callbacks run on the source's threads; `work` (serial) runs the prompt
// timer, all prompt work and every push from the application, in arrival order; the server has
// its own queue. `mutex_` guards the engine's inputs, the settings, the health flag, the
// inspection state and the server handle. The engine is rebuilt only on `work` (or while
// loading, before anything else runs), outside the lock; it is published with the switches a
// decision reads as one immutable snapshot, which decisions read without taking `mutex_`.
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
        std::shared_ptr<AgentResolving> agents;
        ExtensionXPCServer::Configuration server;
        // Where the database file is (or goes); the shield file lies beside it.
        DatabaseLocation databaseLocation = [] { return TolvaDatabase::defaultURL(); };
        const platform::ProcessTable& processes = platform::ProcessTable::system();
        // The host categories every engine is built with.
        std::shared_ptr<const Categorizer> categorizer = sharedCategorizer();
        // Whose DNS answers name addresses for every program (ScopedDNSCache).
        ResolverServices systemResolvers = ResolverServices(ResolverServices::debian());
        // The system resolver's monitor socket (ResolverMonitor): the names it reports name
        // addresses for every program. None when empty.
        std::filesystem::path systemResolverMonitor;
        // Threads that work out programs seen for the first time, so that a flow waits only for
        // its own program.
        std::size_t identityWorkers = 4;
        // Sees every batch of events as it leaves, whether or not an application takes it; a
        // batch it has seen counts as delivered. Lets the filter be watched without an
        // application.
        std::function<void(std::span<const FlowEvent>)> eventTap;
        // Where the source, as it was set up, may not name the program behind a flow.
        std::vector<AttributionGap> attributionGaps;
    };

    static constexpr std::size_t dnsCapacity = 20'000;
    static constexpr double dnsMinimumLifetime = 600;
    static constexpr std::size_t eventCapacity = 5'000;
    static constexpr double eventFlushesPerSecond = 10;
    static constexpr double promptTick = 1;
    // A paused UDP flow waits no longer than this, whatever the prompt's deadline.
    static constexpr double udpPauseLimit = 9;
    // A paused flow gets its answer at least this long before its source would let it go (the
    // prompt timer's tick, and the time its program took to be worked out, fit within it).
    static constexpr double holdMargin = 5;
    // Offsets from which inbound data is no longer read for DNS answers.
    static constexpr std::uint64_t inboundReadLimit = 0xFFFFF;
    static constexpr std::uint32_t inboundPeekSize = 4096;
    static constexpr std::string_view shieldFileName = "shields.fsh";
    static constexpr std::size_t shieldFileLimit = 1u << 30;
    // Whether the filter takes flows at all, as the application last set it.
    static constexpr std::string_view contentFilterFileName = "content-filter.json";
    static constexpr std::size_t contentFilterFileLimit = 64 * 1024;
    // The files the filter keeps in the shared folder: root's and the product group's alone.
    static constexpr mode_t sharedFileMode = 0660;

    static std::shared_ptr<FilterDataProvider> make(Environment environment);
    // The process's own categorizer, loaded from the module's resources on first use.
    static std::shared_ptr<const Categorizer> sharedCategorizer();
    ~FilterDataProvider() override;

    // Loads the stored state, starts listening for the application and the prompt timer, and
    // has the source hand over every flow unless the content filter was turned off. `done` gets
    // the source's error, if any; the loaded state is in force either way.
    void startFilter(FlowSource::Completion done);
    // Stops the timer, resumes every paused flow with the default action, stops the server and
    // then calls `done`. `reason` is only logged.
    void stopFilter(int reason, std::move_only_function<void()> done);

    // Whether an application is registered to be asked now.
    bool applicationIsRegistered() const;

    // Names the system's resolver reports it resolved: they name addresses for every program.
    void learnSystemNames(const std::vector<DNSParser::Mapping>& mappings);

    // FlowSource::Delegate
    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override;
    NewFlowVerdict handleAnsweredFlow(const std::shared_ptr<SourceFlow>& flow, bool allowed,
                                      const std::optional<UUID>& rule) override;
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
    FilterStatus status() const override;
    void rulesDidChange(std::vector<Rule> rules) override;
    void settingsDidChange(FilterSettings settings) override;
    void defaultActionDidChange(bool allow) override;
    void shieldsDidChange(ShieldSet shields) override;
    ContentFilterConfiguration filterConfiguration() const override;
    void filterConfigurationDidChange(ContentFilterConfiguration configuration,
                                      std::move_only_function<void(std::optional<std::string>)> done) override;
    void appDisconnected() override;

private:
    friend class FilterDataProviderTestPeer;

    // How paused flows end: with an answer, or with the default action of the moment.
    enum class Outcome { allow, deny, defaultAction };

    // What one decision needs: the engine and a few switches (never the whole settings, whose
    // lists can be long), published whole whenever either changes.
    struct DecisionInputs {
        std::shared_ptr<const RuleEngine> engine;
        bool enforcing = true;
        bool promptsEnabled = true;
        bool defaultAllow = true;
        double promptDeadline = 60;
        InspectionSettings inspection;
        // Of these inputs alone: the source answers a reusable verdict of them until they change.
        std::uint32_t generation = 0;
    };

    explicit FilterDataProvider(Environment environment);

    // Start-up.
    void loadState();
    // `location`: the database file, when it is known; the stance file lies beside it.
    void failLoading(const DatabaseError& error, const std::optional<std::filesystem::path>& location);
    // Whether a stored stance was found and put into `settings`.
    bool restoreStance(FilterSettings& settings, const std::filesystem::path& database);
    void writeStance(const FilterSettings& settings, const std::filesystem::path& database);
    // Judges the process of every rule until its app quits and keeps the starts of those that
    // run; on `work` (or while loading).
    void keepProcessStarts();

    // The engine from the current inputs; on `work` only (or while loading).
    void rebuildEngine();

    // The content filter: the kept configuration, and the source started or stopped by it.
    std::optional<std::filesystem::path> contentFilterFile() const;
    void loadContentFilter();
    // The failure's text when the configuration could not be written.
    std::optional<std::string> keepContentFilter(const ContentFilterConfiguration& configuration);
    void startSource(FlowSource::Completion done);
    // On `work`.
    void applyContentFilter(ContentFilterConfiguration configuration,
                            std::move_only_function<void(std::optional<std::string>)> done);

    // On `work`.
    void expirePrompts();
    void applyRules(std::vector<Rule> rules);
    void applySettings(FilterSettings settings);
    void applyShields(ShieldSet shields);
    void resumeFlows(std::vector<PausedFlow> flows, Outcome outcome, std::optional<UUID> ruleID);
    void prompt(PausedFlow paused);
    void answer(const PromptKey& key, const PromptRequest& request, std::optional<PromptAnswer> answer);

    // What the source does with flows while the filter cannot answer.
    static FlowStance stance(const FilterSettings& settings) {
        return {.defaultAllow = settings.defaultAllow, .killSwitch = settings.killSwitch};
    }

    // Under `mutex_`: puts the engine and the current settings' switches in force.
    void publishInputs(std::shared_ptr<const RuleEngine> engine);

    // The verdict on a flow whose program is known; pause when it waits for a prompt.
    NewFlowVerdict decideNewFlow(const std::shared_ptr<SourceFlow>& flow, const ResolvedIdentity& identity);
    // On an identity worker: works out the flow's program, then decides and resumes it.
    void resolveAndResume(const std::shared_ptr<SourceFlow>& flow);

    // Shared by every path that decides a flow; `unidentified`: its program cannot be known.
    Decision decide(const FlowEvent& event, bool unidentified, const DecisionInputs& inputs, Date now);
    // Tracks the allowed flow, reports its event and asks for the bytes its inspection reads.
    NewFlowVerdict allowFlow(FlowEvent&& event, const InspectionSettings& switches);
    // Tracks the allowed flow and reports its event; `verdict` then asks for its reports.
    NewFlowVerdict recordAllowed(FlowEvent&& event, NewFlowVerdict verdict);
    // Whether the verdict of `decision` holds for every flow of the program to the destination
    // while `inputs` stay: for a flow whose program was recorded, without a name, decided by
    // the engine from nothing the kernel cannot see at the connect or send. Never for the
    // application's program, whose registered process passes before every rule.
    std::optional<NewFlowVerdict::Reuse> reuseOf(const FlowDescription& flow, const FlowEvent& event,
                                                 const ResolvedIdentity& identity, const DecisionInputs& inputs,
                                                 const Decision& decision) const;
    // Names were learned for the addresses of `mappings`: the source's verdicts for them go.
    void learned(const std::vector<DNSParser::Mapping>& mappings);
    NewFlowVerdict defaultVerdict(FlowEvent&& event, const DecisionInputs& inputs);
    std::optional<std::string> agentID(const FlowEvent& event, const DecisionInputs& inputs, Date now);
    // The flow's event as it arrives: identity, endpoint, protocol, direction, host names.
    std::optional<FlowEvent> eventFor(const SourceFlow& flow, const ResolvedIdentity& identity, Date now);
    bool isApplicationProcess(const ResolvedIdentity& identity) const;

    std::shared_ptr<ExtensionXPCServer> server() const;
    std::shared_ptr<TolvaDatabase> database() const;

    Environment environment_;
    const std::shared_ptr<spdlog::logger> log_;
    const std::shared_ptr<IdentityResolving> identities_;
    const std::shared_ptr<AgentResolving> agents_;
    // Rules until their app quits follow their process by its start since boot, also across a
    // restart of the filter (KnownStartsFile), so that no step of the wall clock ends them.
    const std::shared_ptr<ProcessLiveness> liveness_;
    const LifetimeContext lifetimes_;
    FlowTracker tracker_;
    ScopedDNSCache dns_;
    EventBatcher batcher_;
    SerialQueue& work_;
    std::unique_ptr<RepeatingTimer> timer_;      // touched by start and stop only
    std::unique_ptr<ResolverMonitor> resolver_;  // made at start, before any flow comes
    WorkerPool identityWork_;

    mutable std::mutex mutex_;
    std::shared_ptr<ExtensionXPCServer> server_;
    std::shared_ptr<TolvaDatabase> db_;
    FlowInspectionTracker inspection_;
    SnapshotCell<DecisionInputs> inputs_;
    std::uint32_t generation_ = 0;      // of the inputs last published
    std::vector<Rule> persistedRules_;  // never a rule that lives once
    std::shared_ptr<const ShieldSet> shields_;
    std::vector<Rule> provisionalRules_;
    FilterSettings settings_;
    bool healthy_ = true;
    ContentFilterConfiguration contentFilter_ = ContentFilterConfiguration::installed();

    // Touched only on `work`.
    PromptCoordinator<PausedFlow> prompts_;
    bool stopped_ = false;  // after the drain at stop, a flow still queued is not held again
};

}  // namespace tolva
