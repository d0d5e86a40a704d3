#pragma once

#include <functional>
#include <memory>

#include "scheduling/Scheduler.h"

namespace sentora {

// A loop on the scheduler: after `firstDelay` it runs a pass, and after each pass has finished
// it waits `period` before the next, so passes never overlap and a slow pass delays the next.
// It runs until cancelled or destroyed.
class PeriodicLoop : public std::enable_shared_from_this<PeriodicLoop> {
public:
    using Done = std::function<void()>;
    // A pass that finishes later calls `done` when it has.
    using Pass = std::function<void(Done done)>;

    static std::shared_ptr<PeriodicLoop> start(Scheduler& scheduler, double firstDelay, double period, Pass pass);
    // A pass that is finished when it returns.
    static std::shared_ptr<PeriodicLoop> start(Scheduler& scheduler, double firstDelay, double period,
                                               std::function<void()> pass);

    void cancel();
    double period() const { return period_; }

private:
    PeriodicLoop(Scheduler& scheduler, double period, Pass pass)
        : scheduler_(scheduler), period_(period), pass_(std::move(pass)) {}
    void waitThenRun(double delay);
    void run();

    Scheduler& scheduler_;
    double period_;
    Pass pass_;
    ScheduledTask next_;
    bool cancelled_ = false;
};

}  // namespace sentora
