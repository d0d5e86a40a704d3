#include "tracker/FlowTracker.h"

#include <algorithm>

namespace tolva {

FlowTracker::FlowTracker(std::size_t maxOpen) : maxOpen_(maxOpen) {
    open_.reserve(maxOpen);
    spares_.reserve(maxSpares);
}

void FlowTracker::record(const FlowEvent& event) {
    std::lock_guard lock(mutex_);
    // A full table forgets its oldest flow; the new flow takes over that flow's nodes, or those
    // of a flow closed earlier, so that a table in use records without allocating.
    decltype(open_)::node_type spareEntry;
    decltype(byAge_)::node_type spareAge;
    if (open_.size() >= maxOpen_ && !byAge_.empty()) {
        spareAge = byAge_.extract(byAge_.begin());
        spareEntry = open_.extract(spareAge.mapped());
    } else if (!spares_.empty()) {
        spareEntry = std::move(spares_.back().entry);
        spareAge = std::move(spares_.back().age);
        spares_.pop_back();
    }
    if (const auto found = open_.find(event.id); found != open_.end()) {
        found->second.event = event;
        place(found->second, event.timestamp, event.id, byAge_.extract(found->second.age));
        return;
    }
    if (spareEntry) {
        spareEntry.key() = event.id;
        spareEntry.mapped().event = event;
        const auto entry = open_.insert(std::move(spareEntry)).position;
        place(entry->second, event.timestamp, event.id, std::move(spareAge));
        return;
    }
    const auto entry = open_.try_emplace(event.id, Entry{event, byAge_.end()}).first;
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
    if (kind == FlowEvent::Kind::closed) {
        auto age = byAge_.extract(entry.age);
        Spare spare{open_.extract(found), std::move(age)};
        if (spares_.size() < maxSpares) spares_.push_back(std::move(spare));
    } else {
        entry.event = updated;
        place(entry, date, id, byAge_.extract(entry.age));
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

void FlowTracker::place(Entry& entry, Date timestamp, const UUID& id, AgeNode node) {
    const AgeKey key{timestamp.secondsSince1970, recordings_++};
    // Flows are nearly always recorded and reported at the latest time: with the hint, filing
    // them takes constant time instead of a walk down the tree.
    if (!node) {
        entry.age = byAge_.emplace_hint(byAge_.end(), key, id);
        return;
    }
    node.key() = key;
    node.mapped() = id;
    entry.age = byAge_.insert(byAge_.end(), std::move(node));
}

}  // namespace tolva
