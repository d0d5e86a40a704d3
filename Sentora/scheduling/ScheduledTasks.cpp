/*
 * Keeps tasks in a sorted map and shares a flag with each handle, through which either side sees
 * whether the task is still pending.
 */
#include "scheduling/ScheduledTasks.h"

namespace sentora {

void ScheduledTask::cancel() {
    // Only the flag changes; the entry and what its closure holds stay until it becomes the
    // earliest.
    if (pending_) *pending_ = false;
}

bool ScheduledTask::isPending() const { return pending_ && *pending_; }

ScheduledTask ScheduledTasks::add(double due, Scheduler::Task task) {
    auto pending = std::make_shared<bool>(true);
    // The sequence number keeps keys unique: two tasks due at 5.0 become (5.0, 0) and (5.0, 1) and
    // run in that order.
    entries_.emplace(std::pair(due, nextSequence_++), Entry{std::move(task), pending});
    return ScheduledTask(std::move(pending));
}

void ScheduledTasks::dropCancelled() {
    while (!entries_.empty() && !*entries_.begin()->second.pending) entries_.erase(entries_.begin());
}

std::optional<double> ScheduledTasks::nextDue() {
    dropCancelled();
    if (entries_.empty()) return std::nullopt;
    return entries_.begin()->first.first;
}

std::optional<Scheduler::Task> ScheduledTasks::takeDue(double time) {
    dropCancelled();
    if (entries_.empty() || entries_.begin()->first.first > time) return std::nullopt;
    auto node = entries_.extract(entries_.begin());
    *node.mapped().pending = false;
    return std::move(node.mapped().task);
}

bool ScheduledTasks::empty() {
    dropCancelled();
    return entries_.empty();
}

}  // namespace sentora
