/*
 * Alternates between a scheduled wait and a pass: waitThenRun() schedules run(), and the `done`
 * that run() hands to the pass schedules the next wait. Both closures hold the loop weakly, so the
 * loop ends once its owners let go of it.
 */
#include "scheduling/PeriodicLoop.h"

namespace sentora {

std::shared_ptr<PeriodicLoop> PeriodicLoop::start(Scheduler& scheduler, double firstDelay, double period, Pass pass) {
    std::shared_ptr<PeriodicLoop> loop(new PeriodicLoop(scheduler, period, std::move(pass)));
    loop->waitThenRun(firstDelay);
    return loop;
}

std::shared_ptr<PeriodicLoop> PeriodicLoop::start(Scheduler& scheduler, double firstDelay, double period,
                                                  std::function<void()> pass) {
    return start(scheduler, firstDelay, period, [pass = std::move(pass)](Done done) {
        pass();
        done();
    });
}

void PeriodicLoop::cancel() {
    // During a pass no task is pending, so cancelling `next_` alone would not stop `done` from
    // starting another wait.
    cancelled_ = true;
    next_.cancel();
}

void PeriodicLoop::waitThenRun(double delay) {
    std::weak_ptr<PeriodicLoop> weak = shared_from_this();
    next_ = scheduler_.after(delay, [weak] {
        if (auto loop = weak.lock()) loop->run();
    });
}

void PeriodicLoop::run() {
    if (cancelled_) return;
    std::weak_ptr<PeriodicLoop> weak = shared_from_this();
    // Only the first call of `done` counts, so a pass cannot start two waits.
    pass_([weak, finished = std::make_shared<bool>(false)] {
        // The flag is made anew for each pass and shared by all copies of its `done`.
        if (*finished) return;
        *finished = true;
        // `done` may be called long after the pass returned, when the loop is already cancelled or
        // gone.
        auto loop = weak.lock();
        if (loop && !loop->cancelled_) loop->waitThenRun(loop->period_);
    });
}

}  // namespace sentora
