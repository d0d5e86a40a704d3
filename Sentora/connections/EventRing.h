#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "flow/FlowEvent.h"

namespace sentora {

// The latest flow events, at most `capacity`: once full, a new event overwrites the oldest in
// place, so appending never shifts the others.
class EventRing {
public:
    static constexpr std::size_t capacity = 10'000;

    void append(const tolva::FlowEvent& event);
    // Every event, the oldest first.
    std::vector<tolva::FlowEvent> inArrivalOrder() const;
    // Keeps the events `keep` accepts, in arrival order; the oldest then sits at slot 0. Gives
    // how many were dropped.
    std::size_t keepOnly(const std::function<bool(const tolva::FlowEvent&)>& keep);
    void clear();

    std::size_t size() const { return events_.size(); }
    bool empty() const { return events_.empty(); }
    // The slot of the oldest event; 0 until the ring is full.
    std::size_t start() const { return start_; }
    // The events by slot, not in arrival order once the ring is full.
    const std::vector<tolva::FlowEvent>& slots() const { return events_; }

private:
    std::vector<tolva::FlowEvent> events_;
    std::size_t start_ = 0;
};

}  // namespace sentora
