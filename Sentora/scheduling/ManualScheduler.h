#pragma once

#include "scheduling/ScheduledTasks.h"
#include "scheduling/Scheduler.h"

namespace sentora {

// A scheduler whose clock moves only when a test moves it: advance() runs every task that
// falls due on the way, in due order, with the clock set to each task's due time (tasks they
// schedule run too when they fall inside the advance). The wall clock moves with it.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(tolva::Date start = tolva::Date{1'700'000'000.0}) : wallStart_(start) {}

    // Scheduler
    double uptime() const override { return uptime_; }
    tolva::Date now() const override { return wallStart_.addingSeconds(uptime_); }
    ScheduledTask after(double delay, Task task) override;

    void advance(double seconds);
    // Runs the earliest pending task alone if it falls due by `until` (on the uptime clock),
    // with the clock set to its due time; false when none does. For measuring each task.
    bool runNextBy(double until);
    // Runs what is due now without moving the clock.
    void runDue() { advance(0); }
    // The earliest due time of a pending task, on the uptime clock.
    std::optional<double> nextDue() { return tasks_.nextDue(); }

private:
    tolva::Date wallStart_;
    double uptime_ = 0;
    ScheduledTasks tasks_;
};

}  // namespace sentora
