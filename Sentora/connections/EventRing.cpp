#include "connections/EventRing.h"

#include <algorithm>

namespace sentora {

void EventRing::append(const tolva::FlowEvent& event) {
    if (events_.size() < capacity) {
        events_.push_back(event);
        return;
    }
    events_[start_] = event;
    start_ = (start_ + 1) % capacity;
}

std::vector<tolva::FlowEvent> EventRing::inArrivalOrder() const {
    if (start_ == 0) return events_;
    std::vector<tolva::FlowEvent> ordered;
    ordered.reserve(events_.size());
    const auto oldest = events_.begin() + static_cast<std::ptrdiff_t>(start_);
    ordered.insert(ordered.end(), oldest, events_.end());
    ordered.insert(ordered.end(), events_.begin(), oldest);
    return ordered;
}

std::size_t EventRing::keepOnly(const std::function<bool(const tolva::FlowEvent&)>& keep) {
    const auto before = events_.size();
    if (start_ != 0) {
        std::rotate(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(start_), events_.end());
        start_ = 0;
    }
    std::erase_if(events_, [&](const tolva::FlowEvent& event) { return !keep(event); });
    return before - events_.size();
}

void EventRing::clear() {
    events_.clear();
    start_ = 0;
}

}  // namespace sentora
