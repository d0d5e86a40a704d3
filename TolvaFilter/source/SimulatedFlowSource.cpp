/*
 * Stands in for a real source of flows: opening a flow, feeding it data and reporting on it are
 * plain calls that become callbacks on the delegate, and its verdict comes straight back.
 * Callbacks happen only between a successful applySettings and stop; otherwise flows and data pass
 * and reports are dropped. Flow handles and resume verdicts sit in one state behind one mutex,
 * which is released before the delegate, a completion or a fault handler runs, so these may call
 * back into the source.
 */
#include "source/SimulatedFlowSource.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

#include "Log.h"

namespace tolva {

struct SimulatedFlowSource::State {
    mutable std::mutex mutex;
    // Weak, so the source does not keep the filter alive; once the filter is gone, flows pass as
    // they do after a stop.
    std::weak_ptr<Delegate> delegate;
    std::unordered_map<UUID, std::shared_ptr<SourceFlow>> flows;
    std::unordered_map<UUID, NewFlowVerdict> resumed;
    std::optional<std::string> applyFailure;
    std::optional<double> holdLimit;
    bool applied = false;
    bool stopped = false;
    FaultHandler onFault = [](const std::string& fault) {
        platform::logger("simulated-source")->critical("{}", fault);
        std::abort();
    };
};

class SimulatedFlowSource::Flow final : public SourceFlow {
public:
    Flow(FlowDescription description, std::weak_ptr<State> state)
        : SourceFlow(std::move(description)), state_(std::move(state)) {}

protected:
    // SourceFlow::resume gets here only with the call that moves the flow out of paused, so one
    // handle records at most one verdict. An entry is replaced only when another flow with the
    // same identifier is resumed.
    void applyResume(const NewFlowVerdict& verdict) override {
        auto state = state_.lock();
        if (!state) return;
        std::lock_guard lock(state->mutex);
        state->resumed.insert_or_assign(identifier(), verdict);
    }

    // The handler is copied under the lock and called after it, because it may use the source and
    // the mutex is not recursive. If the state is gone, the copy stays empty and nothing is
    // reported.
    void resumedAgain(const NewFlowVerdict&) override {
        FaultHandler onFault;
        if (auto state = state_.lock()) {
            std::lock_guard lock(state->mutex);
            onFault = state->onFault;
        }
        if (onFault) onFault("flow " + identifier().uuidString() + " was resumed twice");
    }

private:
    // Weak, because the state owns the flows: a strong pointer here would close a cycle and free
    // neither.
    std::weak_ptr<State> state_;
};

SimulatedFlowSource::SimulatedFlowSource() : state_(std::make_shared<State>()) {}

SimulatedFlowSource::~SimulatedFlowSource() = default;

void SimulatedFlowSource::setDelegate(std::weak_ptr<Delegate> delegate) {
    std::lock_guard lock(state_->mutex);
    state_->delegate = std::move(delegate);
}

void SimulatedFlowSource::applySettings(Completion done) {
    std::optional<FlowSourceError> error;
    {
        std::lock_guard lock(state_->mutex);
        // A planned failure is used up by one call and leaves both flags as they were: the next
        // applySettings gives the error, the one after it succeeds.
        if (state_->applyFailure) {
            error = FlowSourceError{*std::exchange(state_->applyFailure, std::nullopt)};
        } else {
            state_->applied = true;
            state_->stopped = false;
        }
    }
    done(std::move(error));
}

// Leaves `applied` set, so settingsApplied() still answers true after a stop; a later successful
// applySettings clears `stopped` again.
void SimulatedFlowSource::stop() {
    std::lock_guard lock(state_->mutex);
    state_->stopped = true;
}

void SimulatedFlowSource::failApplyingSettings(std::string message) {
    std::lock_guard lock(state_->mutex);
    state_->applyFailure = std::move(message);
}

void SimulatedFlowSource::setFaultHandler(FaultHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->onFault = std::move(handler);
}

std::shared_ptr<FlowSource::Delegate> SimulatedFlowSource::delegate() const {
    std::lock_guard lock(state_->mutex);
    if (!state_->applied || state_->stopped) return nullptr;
    return state_->delegate.lock();
}

std::shared_ptr<SourceFlow> SimulatedFlowSource::flow(const UUID& id) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->flows.find(id);
    return found == state_->flows.end() ? nullptr : found->second;
}

NewFlowVerdict SimulatedFlowSource::open(FlowDescription description) {
    auto filter = delegate();
    if (!filter) return NewFlowVerdict::allow();
    auto opened = std::make_shared<Flow>(std::move(description), state_);
    {
        // Entered before the filter hears of it, so calls about this id already find the flow
        // during the callback. The lock must end first: the filter may resume the flow inside
        // handleNewFlow, and applyResume takes the same mutex.
        std::lock_guard lock(state_->mutex);
        state_->flows.insert_or_assign(opened->identifier(), opened);
    }
    return filter->handleNewFlow(opened);
}

// The two strong pointers keep the filter and the flow alive for the whole callback, even if the
// flow is closed meanwhile.
DataVerdict SimulatedFlowSource::toFilter(const UUID& id, const DataCall& call) const {
    auto filter = delegate();
    auto known = flow(id);
    if (!filter || !known) return DataVerdict::allow();
    return call(*filter, *known);
}

DataVerdict SimulatedFlowSource::inboundData(const UUID& id, std::uint64_t offset,
                                             std::span<const std::uint8_t> bytes) {
    return toFilter(
        id, [&](Delegate& filter, const SourceFlow& flow) { return filter.handleInboundData(flow, offset, bytes); });
}

DataVerdict SimulatedFlowSource::outboundData(const UUID& id, std::uint64_t offset,
                                              std::span<const std::uint8_t> bytes) {
    return toFilter(
        id, [&](Delegate& filter, const SourceFlow& flow) { return filter.handleOutboundData(flow, offset, bytes); });
}

DataVerdict SimulatedFlowSource::inboundComplete(const UUID& id) {
    return toFilter(id,
                    [](Delegate& filter, const SourceFlow& flow) { return filter.handleInboundDataComplete(flow); });
}

DataVerdict SimulatedFlowSource::outboundComplete(const UUID& id) {
    return toFilter(id,
                    [](Delegate& filter, const SourceFlow& flow) { return filter.handleOutboundDataComplete(flow); });
}

void SimulatedFlowSource::report(const UUID& id, FlowReport::Event event, std::uint64_t bytesIn,
                                 std::uint64_t bytesOut) {
    auto filter = delegate();
    if (!filter) return;
    filter->handleReport(FlowReport{flow(id), event, bytesIn, bytesOut});
    // Erased after the callback, since the closing report still carries the handle. The verdict in
    // `resumed` stays, so a test can read it after the close.
    if (event == FlowReport::Event::flowClosed) {
        std::lock_guard lock(state_->mutex);
        state_->flows.erase(id);
    }
}

std::optional<double> SimulatedFlowSource::holdLimit() const {
    std::lock_guard lock(state_->mutex);
    return state_->holdLimit;
}

void SimulatedFlowSource::setHoldLimit(std::optional<double> seconds) {
    std::lock_guard lock(state_->mutex);
    state_->holdLimit = seconds;
}

// Also false for an unknown flow or one released before. A resume that comes after the release
// records nothing, so resumedVerdict stays empty.
bool SimulatedFlowSource::releaseBySource(const UUID& id) {
    const auto found = flow(id);
    return found && found->releaseBySource();
}

std::optional<NewFlowVerdict> SimulatedFlowSource::resumedVerdict(const UUID& id) const {
    std::lock_guard lock(state_->mutex);
    const auto found = state_->resumed.find(id);
    if (found == state_->resumed.end()) return std::nullopt;
    return found->second;
}

bool SimulatedFlowSource::settingsApplied() const {
    std::lock_guard lock(state_->mutex);
    return state_->applied;
}

bool SimulatedFlowSource::stopped() const {
    std::lock_guard lock(state_->mutex);
    return state_->stopped;
}

}  // namespace tolva
