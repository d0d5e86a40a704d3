#pragma once

#include <functional>
#include <optional>

#include "scheduling/Scheduler.h"

namespace sentora {

// Runs an action once for a burst of requests: `delay` seconds after the last request, yet never
// later than `maxWait` seconds after the first of the burst, so that a steady stream of changes
// is still written now and then. GUI thread only; the action never runs after the debouncer is
// gone.
class Debouncer {
public:
    Debouncer(Scheduler& scheduler, double delay, double maxWait, std::function<void()> action);
    ~Debouncer();
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    void request();
    // Drops the pending run, if any.
    void cancel();
    bool isPending() const { return task_.isPending(); }

private:
    void fire();

    Scheduler& scheduler_;
    double delay_;
    double maxWait_;
    std::function<void()> action_;
    ScheduledTask task_;
    std::optional<double> burstStart_;  // on the scheduler's uptime clock
};

}  // namespace sentora
