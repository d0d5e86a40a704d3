/*
 * Holds jobs in a map sorted by due time and runs them on the calling thread as the virtual clock
 * reaches them. Each queued job passes through runNext, which picks it under the lock but runs it
 * unlocked, so a job can read the time or queue more work.
 */
#include "foundation/VirtualSerialQueue.h"

namespace tolva {

VirtualSerialQueue::VirtualSerialQueue(Date start) : now_(start) {}

Date VirtualSerialQueue::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void VirtualSerialQueue::async(Job job) { asyncAfter(0, std::move(job)); }

void VirtualSerialQueue::asyncAfter(double seconds, Job job) {
    std::lock_guard lock(mutex_);
    const double due = now_.secondsSince1970 + (seconds > 0 ? seconds : 0);
    // The arrival number keeps jobs with equal due times apart and in queueing order.
    jobs_.emplace(std::pair(due, arrivals_++), std::move(job));
}

void VirtualSerialQueue::sync(Job job) {
    bool inJob = false;
    {
        std::lock_guard lock(mutex_);
        inJob = runner_ == std::this_thread::get_id();
    }
    if (inJob) {
        job();
        return;
    }
    bool ran = false;
    async([&] {
        job();
        ran = true;
    });
    while (!ran && runNext(now().secondsSince1970)) {
    }
}

void VirtualSerialQueue::advance(double seconds) {
    const double target = now().secondsSince1970 + seconds;
    while (runNext(target)) {
    }
    std::lock_guard lock(mutex_);
    // The last job may be due before the target: advancing 10 from 0 with a job at 4 runs it at 4,
    // then sets 10.
    now_ = Date{target};
}

bool VirtualSerialQueue::runNext(double until) {
    Job job;
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty() || jobs_.begin()->first.first > until) return false;
        auto first = jobs_.begin();
        if (first->first.first > now_.secondsSince1970) now_ = Date{first->first.first};
        job = std::move(first->second);
        jobs_.erase(first);
        runner_ = std::this_thread::get_id();
    }
    job();
    job = nullptr;
    std::lock_guard lock(mutex_);
    runner_ = {};
    return true;
}

std::size_t VirtualSerialQueue::pendingCount() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

}  // namespace tolva
