/*
 * Judges whether a rule's process still runs, by its remembered start ticks when there are any and
 * otherwise by the wall clock, remembering the ticks of those found alive. One mutex guards the
 * remembered starts.
 */
#include "flow/ProcessLiveness.h"

#include "flow/ProcessInfoProbe.h"

namespace tolva {

bool ProcessLiveness::isAlive(std::int32_t pid, Date seenAt) {
    if (pid <= 0) return false;
    // Read before locking, so that threads do not wait for each other's table reads.
    const auto status = table_.status(pid);
    const auto key = std::pair(pid, seenAt.secondsSince1970);
    const std::lock_guard lock(mutex_);
    const auto known = knownStarts_.find(key);
    if (known != knownStarts_.end() && status.state == platform::ProcessStatus::State::running && status.startTicks) {
        if (*status.startTicks == known->second) return true;
        knownStarts_.erase(known);  // another process holds the id now
        return false;
    }
    // Reached when no start is remembered or the status lacks a running state or ticks; an unknown
    // state counts as alive and keeps the entry.
    const bool alive = ProcessInfoProbe::startedBy(status, seenAt);
    if (!alive && known != knownStarts_.end()) knownStarts_.erase(known);
    if (alive && status.startTicks) knownStarts_.emplace(key, *status.startTicks);
    return alive;
}

std::vector<ProcessLiveness::KnownStart> ProcessLiveness::knownStarts() const {
    const std::lock_guard lock(mutex_);
    std::vector<KnownStart> starts;
    starts.reserve(knownStarts_.size());
    for (const auto& [key, ticks] : knownStarts_) starts.push_back({key.first, Date{key.second}, ticks});
    return starts;
}

void ProcessLiveness::remember(std::span<const KnownStart> starts) {
    const std::lock_guard lock(mutex_);
    // Overwrites a start already held for the same key, whereas isAlive's emplace keeps it.
    for (const auto& start : starts) knownStarts_[{start.pid, start.seenAt.secondsSince1970}] = start.startTicks;
}

}  // namespace tolva
