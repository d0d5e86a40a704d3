#include "tracker/FlowTracker.h"

#include <algorithm>

namespace tolva {

FlowTracker::FlowTracker(std::size_t maxOpen) : maxOpen_(maxOpen) { open_.reserve(maxOpen); }

void FlowTracker::record(const FlowEvent& event) {
    std::lock_guard lock(mutex_);
    if (open_.size() >= maxOpen_ && !byAge_.empty()) {
        const auto oldest = byAge_.begin();
        open_.erase(oldest->second);
        byAge_.erase(oldest);
    }
    auto [entry, inserted] = open_.try_emplace(event.id, Entry{event, byAge_.end()});
    if (!inserted) {
        byAge_.erase(entry->second.age);
        entry->second.event = event;
    }
    place(entry->second, event.timestamp, event.id);
}

std::optional<FlowEvent> FlowTracker::update(const UUID& id, FlowEvent::Kind kind, Date date, std::uint64_t bytesIn,
                                             std::uint64_t bytesOut) {
    std::lock_guard lock(mutex_);
    const auto found = open_.find(id);
    if (found == open_.end()) return std::nullopt;
    auto& entry = found->second;
    FlowEvent updated = entry.event;
    updated.kind = kind;
    updated.timestamp = date;
    updated.bytesIn = std::max(updated.bytesIn, bytesIn);
    updated.bytesOut = std::max(updated.bytesOut, bytesOut);
    byAge_.erase(entry.age);
    if (kind == FlowEvent::Kind::closed) {
        open_.erase(found);
    } else {
        entry.event = updated;
        place(entry, date, id);
    }
    return updated;
}

std::vector<FlowEvent> FlowTracker::openEvents() const {
    std::lock_guard lock(mutex_);
    std::vector<FlowEvent> events;
    events.reserve(open_.size());
    for (const auto& [id, entry] : open_) events.push_back(entry.event);
    return events;
}

std::size_t FlowTracker::count() const {
    std::lock_guard lock(mutex_);
    return open_.size();
}

void FlowTracker::place(Entry& entry, Date timestamp, const UUID& id) {
    entry.age = byAge_.emplace(AgeKey{timestamp.secondsSince1970, recordings_++}, id).first;
}

}  // namespace tolva
