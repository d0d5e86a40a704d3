#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "source/FlowVerdict.h"
#include "source/SourceFlow.h"

namespace tolva {

// A report on an allowed flow that asked for reports: its running byte counts.
struct FlowReport {
    enum class Event { newFlow = 1, dataDecision = 2, flowClosed = 3, statistics = 4 };

    std::shared_ptr<SourceFlow> flow;  // none when the report names no flow
    Event event = Event::statistics;
    std::uint64_t bytesInboundCount = 0;
    std::uint64_t bytesOutboundCount = 0;
};

struct FlowSourceError {
    std::string message;
};

// What the machine does with new flows while the filter cannot answer them (not running, or
// stalled): with the kill switch on they are refused at once; otherwise with the default action
// allow they pass, else they wait. A source that keeps acting without the filter follows it.
struct FlowStance {
    bool defaultAllow = true;
    bool killSwitch = false;

    // Whether a flow nobody answered leaves the queue (to pass, or to be refused by the kill
    // switch) rather than waiting in it.
    bool releasesUnanswered() const { return defaultAllow || killSwitch; }

    friend bool operator==(const FlowStance&, const FlowStance&) = default;
};

// Where the filter's flows come from: the machine's new network flows, held until the filter
// answers. The filter's provider is the delegate; the source calls it on its own threads,
// possibly for several flows at once. A simulated source serves tests and demonstrations; the
// real one sits on the kernel's packet queue.
class FlowSource {
public:
    class Delegate {
    public:
        virtual ~Delegate() = default;

        // Every new flow; the verdict decides what happens to it. A paused flow waits for
        // SourceFlow::resume.
        virtual NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) = 0;
        // Bytes of a flow whose verdict asked to read them, from `offset` of that direction.
        virtual DataVerdict handleInboundData(const SourceFlow& flow, std::uint64_t offset,
                                              std::span<const std::uint8_t> bytes) = 0;
        virtual DataVerdict handleOutboundData(const SourceFlow& flow, std::uint64_t offset,
                                               std::span<const std::uint8_t> bytes) = 0;
        // The direction has no more data.
        virtual DataVerdict handleInboundDataComplete(const SourceFlow& flow) = 0;
        virtual DataVerdict handleOutboundDataComplete(const SourceFlow& flow) = 0;
        virtual void handleReport(const FlowReport& report) = 0;
        // A flow the source answered by itself from a verdict the filter marked reusable:
        // allowed (with `rule`) or dropped. The filter records it; for an allowed one, what it
        // returns says what the source reports of it (only the report fields count).
        virtual NewFlowVerdict handleAnsweredFlow(const std::shared_ptr<SourceFlow>& flow, bool allowed,
                                                  const std::optional<UUID>& rule) {
            static_cast<void>(flow);
            static_cast<void>(allowed);
            static_cast<void>(rule);
            return NewFlowVerdict::allow();
        }
    };

    using Completion = std::move_only_function<void(std::optional<FlowSourceError> error)>;

    virtual ~FlowSource() = default;

    // The delegate gets every callback from now on. Held weakly: callbacks stop with it.
    virtual void setDelegate(std::weak_ptr<Delegate> delegate) = 0;
    // Starts handing every new flow to the delegate. `done` runs once, with the error when the
    // machine could not be set up for it.
    virtual void applySettings(Completion done) = 0;
    // Stops handing flows over and undoes what applySettings set up.
    virtual void stop() = 0;
    // The stance from the filter's settings; the provider sets it before applySettings and on
    // every change. Sources that do nothing without the filter ignore it.
    virtual void setStance(const FlowStance& stance) { static_cast<void>(stance); }
    // How often the thread that hands new flows over has come round to wait for more: a count
    // that stands still while that thread is stuck. Nothing for a source without such a thread,
    // or while it does not run.
    virtual std::optional<std::uint64_t> readerRounds() const { return std::nullopt; }
    // How long the source can hold a paused flow, in seconds, before it lets it go by itself
    // with the stance's default action (SourceFlow::releaseBySource); none: as long as it takes.
    virtual std::optional<double> holdLimit() const { return std::nullopt; }
    // The filter's decisions are of `generation` from now on: a verdict marked reusable in an
    // earlier one answers no flow any more. Called before the first decision of the generation.
    virtual void decisionsChanged(std::uint32_t generation) { static_cast<void>(generation); }
    // Names were learned for these addresses (text, as flows carry them): a reusable verdict on a
    // flow to one of them, decided without its name, answers no flow any more.
    virtual void namesLearned(std::span<const std::string> addresses) { static_cast<void>(addresses); }
    // What the source did with the reusable verdicts it kept, since it started.
    struct CacheCounters {
        std::uint64_t hits = 0;         // flows it answered by itself
        std::uint64_t misses = 0;       // outbound flows it handed to the delegate instead
        std::uint64_t entries = 0;      // verdicts kept now, at most
        std::uint64_t memoryBytes = 0;  // what keeping them takes
    };
    // None for a source that answers no flow by itself.
    virtual std::optional<CacheCounters> cacheCounters() const { return std::nullopt; }
};

}  // namespace tolva
