#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

#include "flow/FlowEvent.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"

namespace tolva {

// Collects the filter's flow events and hands them to a sink as whole batches, at most once per
// interval. The buffer is bounded: when the sink is away or fails, the oldest events go first,
// and a batch the sink did not take stays for the next try.
//
// A serialised service: every operation runs as a job on `queue`, in arrival order, and the
// sink is called inside such a job (it must not call back into the batcher). Destroying the
// batcher drops the buffer and the sink; its jobs still queued then do nothing.
class EventBatcher {
public:
    // The events, oldest first; true when the batch was delivered.
    using Sink = std::function<bool(const std::deque<FlowEvent>& batch)>;

    // At most `perSecond` (above 0) deliveries a second, of at most `capacity` events each.
    EventBatcher(std::size_t capacity, double perSecond, SerialQueue& queue, const Clock& clock);
    ~EventBatcher();

    EventBatcher(const EventBatcher&) = delete;
    EventBatcher& operator=(const EventBatcher&) = delete;

    // Replaces the sink; an empty one stops delivery. A present sink gets what is buffered.
    void setSink(Sink sink);
    // Buffers one event and schedules a delivery.
    void add(FlowEvent event);

private:
    struct State;

    std::shared_ptr<State> state_;
    SerialQueue& queue_;
};

}  // namespace tolva
