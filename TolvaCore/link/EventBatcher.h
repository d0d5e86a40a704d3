#pragma once

#include <cstddef>
#include <cstdint>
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
//
// `add` runs for every flow, on many threads at once, so it queues no job per event: it puts the
// event in an inbox under a short lock, and only the first event after the inbox was last taken
// queues a job, which schedules the next delivery; that delivery takes the inbox. The inbox is
// split into parts by the adding thread, each with its own lock, so that adding threads do not
// wait for each other; a part that holds an eighth of `capacity` is taken at once. Each event
// gets a logical stamp later than the last of its thread and of its flow, and a delivery takes
// every part at once and sorts by stamp: each flow's events, and each thread's, keep their
// order. A thread that defers its wakes (WakeDeferral) queues that job when it is done. When
// deliveries fall behind (the queue's thread is starved), each part keeps its newest `capacity`
// events, so the inbox stays bounded. Every event that gives way is counted, and the sink is told
// the count with each batch, so that a loss is never silent.
class EventBatcher {
public:
    // The events, oldest first, and how many events gave way since the batcher was made; true
    // when the batch was delivered.
    using Sink = std::function<bool(const std::deque<FlowEvent>& batch, std::uint64_t lost)>;

    // At most `perSecond` (above 0) deliveries a second, of at most `capacity` events each.
    EventBatcher(std::size_t capacity, double perSecond, SerialQueue& queue, const Clock& clock);
    ~EventBatcher();

    EventBatcher(const EventBatcher&) = delete;
    EventBatcher& operator=(const EventBatcher&) = delete;

    // Replaces the sink; an empty one stops delivery. A present sink gets what is buffered.
    void setSink(Sink sink);
    // Buffers one event and schedules a delivery. Safe from any thread.
    void add(FlowEvent&& event);
    // Events that gave way since the batcher was made. Safe from any thread.
    std::uint64_t lost() const;

private:
    struct State;

    std::shared_ptr<State> state_;
    SerialQueue& queue_;
};

}  // namespace tolva
