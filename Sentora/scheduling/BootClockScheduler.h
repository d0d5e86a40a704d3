#pragma once

#include <memory>

#include "scheduling/ScheduledTasks.h"
#include "scheduling/Scheduler.h"

class QSocketNotifier;

namespace sentora {

// The application's scheduler: one timer on the kernel's boot-time clock (which keeps counting
// while the machine is suspended, unlike the clock behind Qt's timers), armed for the earliest
// task and watched by the GUI thread's event loop.
class BootClockScheduler final : public Scheduler {
public:
    BootClockScheduler();
    ~BootClockScheduler() override;

    // Scheduler
    double uptime() const override;
    tolva::Date now() const override;
    ScheduledTask after(double delay, Task task) override;

private:
    void runDue();
    void arm();

    int timerFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    ScheduledTasks tasks_;
    bool running_ = false;
};

}  // namespace sentora
