#include "scheduling/ManualScheduler.h"

#include <algorithm>

namespace sentora {

// A negative delay counts as zero, so no task is filed before the present time.
ScheduledTask ManualScheduler::after(double delay, Task task) {
    return tasks_.add(uptime_ + std::max(delay, 0.0), std::move(task));
}

void ManualScheduler::advance(double seconds) {
    const double target = uptime_ + std::max(seconds, 0.0);
    // From 0, advance(10) with tasks due at 3 and 7 runs them at 3 and 7, then leaves the clock at
    // 10.
    while (runNextBy(target)) {
    }
    uptime_ = target;
}

bool ManualScheduler::runNextBy(double until) {
    const auto due = tasks_.nextDue();
    if (!due || *due > until) return false;
    uptime_ = std::max(uptime_, *due);
    if (auto task = tasks_.takeDue(uptime_)) (*task)();
    return true;
}

}  // namespace sentora
