#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "scheduling/Scheduler.h"

namespace sentora {

// The tasks a scheduler holds, ordered by due time and, for equal times, by the order they were
// added. Cancelled tasks are dropped when they come up.
class ScheduledTasks {
public:
    ScheduledTask add(double due, Scheduler::Task task);
    // The earliest due time of a pending task.
    std::optional<double> nextDue();
    // Takes the earliest pending task due at or before `time`, if any.
    std::optional<Scheduler::Task> takeDue(double time);
    bool empty();

private:
    struct Entry {
        Scheduler::Task task;
        std::shared_ptr<bool> pending;
    };
    void dropCancelled();

    std::map<std::pair<double, std::uint64_t>, Entry> entries_;
    std::uint64_t nextSequence_ = 0;
};

}  // namespace sentora
