/*
 * Keeps at most one scheduled task per burst, replacing it on each request.
 */
#include "scheduling/Debouncer.h"

#include <algorithm>

namespace sentora {

Debouncer::Debouncer(Scheduler& scheduler, double delay, double maxWait, std::function<void()> action)
    : scheduler_(scheduler), delay_(delay), maxWait_(maxWait), action_(std::move(action)) {}

Debouncer::~Debouncer() { task_.cancel(); }

void Debouncer::request() {
    const double now = scheduler_.uptime();
    if (!burstStart_) burstStart_ = now;
    // With a delay of 2, a maximum wait of 5 and a burst begun at 10, a request at 11 is due at
    // 13, but one at 14 is due at 15, not 16.
    const double due = std::min(now + delay_, *burstStart_ + maxWait_);
    task_.cancel();
    task_ = scheduler_.after(std::max(0.0, due - now), [this] { fire(); });
}

void Debouncer::cancel() {
    task_.cancel();
    burstStart_.reset();
}

void Debouncer::fire() {
    // Cleared before the action, so a request made inside it opens a new burst.
    burstStart_.reset();
    action_();
}

}  // namespace sentora
