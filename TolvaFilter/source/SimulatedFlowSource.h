#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "foundation/UUID.h"
#include "source/FlowSource.h"

namespace tolva {

// A flow source without a network: flows exist only when a test or a scenario opens them, and
// every callback runs at once on the thread that drives the source. It remembers each flow and
// how it was resumed, so a test can look. Resuming one flow twice is a fault of the filter that
// a test must not miss: the source reports it and stops the program (tests can catch it
// instead with their own fault handler).
class SimulatedFlowSource final : public FlowSource {
public:
    using FaultHandler = std::function<void(const std::string& fault)>;

    SimulatedFlowSource();
    ~SimulatedFlowSource() override;

    // FlowSource
    void setDelegate(std::weak_ptr<Delegate> delegate) override;
    void applySettings(Completion done) override;
    void stop() override;
    std::optional<double> holdLimit() const override;

    // How long this source says it can hold a paused flow (by default, as long as it takes).
    void setHoldLimit(std::optional<double> seconds);
    // Lets a paused flow go as a source does that can hold it no longer; false when it was
    // resumed already.
    bool releaseBySource(const UUID& id);

    // Makes the next applySettings fail with `message`.
    void failApplyingSettings(std::string message);
    // Replaces what a fault does (by default: log it and abort).
    void setFaultHandler(FaultHandler handler);

    // Hands a new flow to the filter and returns its verdict. Before applySettings and after
    // stop no filter sees flows: they pass (allow) without a callback.
    NewFlowVerdict open(FlowDescription description);
    // Data, completion and reports of a flow opened before; data of a flow the source does not
    // know passes (allow), and a report of one names no flow.
    DataVerdict inboundData(const UUID& id, std::uint64_t offset, std::span<const std::uint8_t> bytes);
    DataVerdict outboundData(const UUID& id, std::uint64_t offset, std::span<const std::uint8_t> bytes);
    DataVerdict inboundComplete(const UUID& id);
    DataVerdict outboundComplete(const UUID& id);
    void report(const UUID& id, FlowReport::Event event, std::uint64_t bytesIn, std::uint64_t bytesOut);

    // The verdict a paused flow was resumed with, if it was.
    std::optional<NewFlowVerdict> resumedVerdict(const UUID& id) const;
    bool settingsApplied() const;
    bool stopped() const;

private:
    class Flow;
    struct State;

    using DataCall = std::function<DataVerdict(Delegate& filter, const SourceFlow& flow)>;

    std::shared_ptr<Delegate> delegate() const;
    std::shared_ptr<SourceFlow> flow(const UUID& id) const;
    // The filter's answer about a known flow, while the source hands flows over; else allow.
    DataVerdict toFilter(const UUID& id, const DataCall& call) const;

    std::shared_ptr<State> state_;  // shared with the flows, which may outlive the source
};

}  // namespace tolva
