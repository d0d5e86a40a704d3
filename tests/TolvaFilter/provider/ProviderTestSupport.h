#pragma once

#include "flow/LifetimeContext.h"
#include "foundation/VirtualSerialQueue.h"
#include "provider/FilterDataProvider.h"
#include "service/ServiceTestSupport.h"
#include "source/SimulatedFlowSource.h"
#include "support/FilterTestSupport.h"
#include "support/QuietDelegate.h"

namespace tolva {

// What the provider's tests see inside it: the engine in force and the pending prompts, which
// the verdict path fills in the running filter.
class FilterDataProviderTestPeer {
public:
    static std::shared_ptr<const RuleEngine> engine(const FilterDataProvider& provider) {
        return provider.inputs_.load()->engine;
    }
    static void addProvisionalRule(FilterDataProvider& provider, Rule rule) {
        {
            std::lock_guard lock(provider.mutex_);
            provider.provisionalRules_.push_back(std::move(rule));
        }
        provider.rebuildEngine();
    }
    // Holds `flow` in a prompt; call it where the work queue's jobs run.
    static void pause(FilterDataProvider& provider, PausedFlow flow, Date requestDeadline, Date flowDeadline) {
        auto event = flow.event;
        provider.prompts_.enqueue(event, std::move(flow), requestDeadline, flowDeadline);
    }
    static std::size_t pendingPrompts(const FilterDataProvider& provider) { return provider.prompts_.pending().size(); }
    // The key and request of a pending prompt; call it where the work queue's jobs run.
    static std::optional<std::pair<PromptKey, PromptRequest>> pendingPrompt(const FilterDataProvider& provider) {
        const auto& pending = provider.prompts_.pending();
        if (pending.empty()) return std::nullopt;
        return std::pair(pending.begin()->first, pending.begin()->second.request);
    }
    // The application's reply to a prompt, as the work queue takes it.
    static void answer(FilterDataProvider& provider, const PromptKey& key, const PromptRequest& request,
                       std::optional<PromptAnswer> answer) {
        provider.answer(key, request, std::move(answer));
    }
};

namespace testing {

// Each rule made later than the one before, so the stored order is the order of making.
inline Rule ruleFor(std::string host, Action action, Lifetime lifetime = Lifetime::forever()) {
    static std::atomic<int> made = 0;
    Rule rule;
    rule.id = UUID::random();
    rule.remote = RemoteMatcher::host(std::move(host));
    rule.action = action;
    rule.lifetime = std::move(lifetime);
    rule.createdAt = Date{1'700'000'000.0 + made++};
    return rule;
}

// What the engine in force decides for an outbound TCP flow of curl to `host`.
inline Decision decisionFor(const FilterDataProvider& provider, const std::string& host) {
    const FlowContext flow(AppIdentity{std::nullopt, std::nullopt, "/usr/bin/curl", false, false}, 4242, host,
                           "198.51.100.20", 443, NetProto::tcp, Direction::outbound, std::nullopt, Date::now());
    return FilterDataProviderTestPeer::engine(provider)->decide(flow, LifetimeContext::system());
}

// Opens flows that wait for the filter to resume them, as the verdict path pauses them.
class PausedFlows {
public:
    PausedFlows() {
        source_.setDelegate(pauser_);
        source_.applySettings([](std::optional<FlowSourceError>) {});
    }

    PausedFlow open(std::string host, NetProto proto = NetProto::tcp) {
        FlowDescription description;
        description.identifier = UUID::random();
        description.remoteEndpoint = FlowEndpoint{"198.51.100.20", 443};
        description.remoteHostname = host;
        source_.open(description);
        FlowEvent event;
        event.id = description.identifier;
        event.timestamp = Date::now();
        event.app = AppIdentity{std::nullopt, std::nullopt, "/usr/bin/curl", false, false};
        event.pid = 4242;
        event.remoteHost = std::move(host);
        event.remoteIP = "198.51.100.20";
        event.remotePort = 443;
        event.proto = proto;
        return {pauser_->last, std::move(event)};
    }
    std::optional<NewFlowVerdict> resumedWith(const PausedFlow& flow) const {
        return source_.resumedVerdict(flow.event.id);
    }

private:
    struct Pauser final : QuietDelegate {
        std::shared_ptr<SourceFlow> last;
        NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override {
            last = flow;
            return NewFlowVerdict::pause();
        }
    };

    SimulatedFlowSource source_;
    std::shared_ptr<Pauser> pauser_ = std::make_shared<Pauser>();
};

// A provider's surroundings with its database, shield file and socket in `folder`.
inline FilterDataProvider::Environment environmentIn(const TemporaryFolder& folder, const Clock& clock,
                                                     SerialQueue& work, SerialQueue& listener, SerialQueue& batcher,
                                                     FlowSource& source) {
    return {
        .clock = clock,
        .work = work,
        .listenerQueue = listener,
        .batcherQueue = batcher,
        .source = source,
        .identities = nullptr,
        .server = serverConfiguration(folder),
        .databaseLocation =
            [file = folder / "tolva.sqlite"] { return std::expected<std::filesystem::path, DatabaseError>(file); },
    };
}

// A provider on a virtual clock whose queues are all one manual queue.
struct ProviderFixture : ::testing::Test {
    TemporaryFolder folder;
    LogCapture log;
    VirtualSerialQueue queue;
    SimulatedFlowSource source;
    std::shared_ptr<FilterDataProvider> provider;
    bool stopped = false;

    std::filesystem::path databaseFile() const { return folder / "tolva.sqlite"; }
    std::filesystem::path shieldFile() const { return folder / "shields.fsh"; }

    FilterDataProvider::Environment environment() { return environmentIn(folder, queue, queue, queue, queue, source); }

    // Starts a provider and returns what the source's settings came to.
    std::optional<FlowSourceError> start(FilterDataProvider::Environment environment) {
        provider = FilterDataProvider::make(std::move(environment));
        source.setDelegate(provider);
        std::optional<std::optional<FlowSourceError>> result;
        provider->startFilter([&](std::optional<FlowSourceError> error) { result = std::move(error); });
        EXPECT_TRUE(result) << "start did not complete";
        queue.runDue();
        return result ? *result : std::nullopt;
    }
    std::optional<FlowSourceError> start() { return start(environment()); }

    void stop() {
        if (!provider || stopped) return;
        stopped = true;
        provider->stopFilter(0, [] {});
    }
    void TearDown() override { stop(); }

    std::shared_ptr<TolvaDatabase> openDatabase() {
        auto db = TolvaDatabase::open(databaseFile());
        EXPECT_TRUE(db) << db.error().message;
        return db ? *db : nullptr;
    }
};

}  // namespace testing
}  // namespace tolva
