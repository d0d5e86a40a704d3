/*
 * Collects posted work in a locked queue and runs it on whichever thread calls runPending() or
 * runUntil(). Each post signals the condition variable on which runUntil() and waitForPending()
 * sleep.
 */
#include "scheduling/ManualGuiQueue.h"

namespace sentora {

void ManualGuiQueue::post(Work work) {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
    posted_.notify_all();
}

std::size_t ManualGuiQueue::runPending() {
    std::size_t ran = 0;
    while (true) {
        Work next;
        {
            std::lock_guard lock(mutex_);
            if (work_.empty()) return ran;
            next = std::move(work_.front());
            work_.pop_front();
        }
        // Runs with the mutex released, since the job may itself post, which takes the same mutex.
        next();
        ++ran;
    }
}

bool ManualGuiQueue::runUntil(const std::function<bool()>& done, std::chrono::milliseconds ceiling) {
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    while (true) {
        runPending();
        if (done()) return true;
        std::unique_lock lock(mutex_);
        // Only a post ends this wait early; a condition that comes true without one is noticed at
        // the deadline, by the last call of `done`.
        if (!posted_.wait_until(lock, deadline, [this] { return !work_.empty(); })) return done();
    }
}

std::size_t ManualGuiQueue::pending() const {
    std::lock_guard lock(mutex_);
    return work_.size();
}

bool ManualGuiQueue::waitForPending(std::size_t count, std::chrono::milliseconds ceiling) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, ceiling, [&] { return work_.size() >= count; });
}

}  // namespace sentora
