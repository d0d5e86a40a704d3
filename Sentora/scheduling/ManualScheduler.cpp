#include "scheduling/ManualScheduler.h"

#include <algorithm>

namespace sentora {

ScheduledTask ManualScheduler::after(double delay, Task task) {
    return tasks_.add(uptime_ + std::max(delay, 0.0), std::move(task));
}

void ManualScheduler::advance(double seconds) {
    const double target = uptime_ + std::max(seconds, 0.0);
    while (auto due = tasks_.nextDue()) {
        if (*due > target) break;
        uptime_ = std::max(uptime_, *due);
        if (auto task = tasks_.takeDue(uptime_)) (*task)();
    }
    uptime_ = target;
}

}  // namespace sentora
