#include "foundation/RepeatingTimer.h"

#include <atomic>
#include <cmath>

namespace tolva {

struct RepeatingTimer::State : std::enable_shared_from_this<RepeatingTimer::State> {
    State(SerialQueue& queue_, const Clock& clock_, double interval_, Handler handler_)
        : queue(queue_), clock(clock_), interval(interval_), handler(std::move(handler_)) {}

    SerialQueue& queue;
    const Clock& clock;
    const double interval;
    const Handler handler;
    std::atomic<bool> cancelled = false;
    Date due;  // the next run; touched only by the scheduling thread, then by the queue's jobs

    void schedule() {
        queue.asyncAfter(due.secondsSince(clock.now()), [weak = weak_from_this()] {
            if (auto self = weak.lock()) self->fire();
        });
    }

    void fire() {
        if (cancelled) return;
        handler();
        if (cancelled) return;
        const Date now = clock.now();
        due = due.addingSeconds(interval);
        if (due <= now) {
            // Skip the runs that a busy queue missed; keep to the grid of the start.
            const double missed = std::floor(now.secondsSince(due) / interval) + 1;
            due = due.addingSeconds(missed * interval);
        }
        schedule();
    }
};

RepeatingTimer::RepeatingTimer(SerialQueue& queue, const Clock& clock, double firstDelay, double interval,
                               Handler handler)
    : state_(std::make_shared<State>(queue, clock, interval, std::move(handler))) {
    state_->due = clock.now().addingSeconds(firstDelay);
    state_->schedule();
}

RepeatingTimer::~RepeatingTimer() { cancel(); }

void RepeatingTimer::cancel() { state_->cancelled = true; }

}  // namespace tolva
