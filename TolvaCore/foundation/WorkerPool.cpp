/*
 * Runs queued jobs on a fixed set of threads that sleep on a condition variable while there is no
 * work. One mutex guards the queue and the stop flag in State, and each worker holds a reference
 * to it.
 */
#include "foundation/WorkerPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace tolva {

struct WorkerPool::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<SerialQueue::Job> jobs;
    bool stopping = false;

    void run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (jobs.empty()) {
                changed.wait(lock);
                continue;
            }
            auto job = std::move(jobs.front());
            jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // whatever the job holds is released outside the lock too
            lock.lock();
        }
    }
};

WorkerPool::WorkerPool(std::size_t threads) : state_(std::make_shared<State>()) {
    for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i) {
        threads_.emplace_back([state = state_] { state->run(); });
    }
}

WorkerPool::~WorkerPool() {
    // Filled under the lock but destroyed after it is released, so the destructors of the dropped
    // jobs don't run while the mutex is held.
    std::deque<SerialQueue::Job> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->jobs);
    }
    state_->changed.notify_all();
    for (auto& thread : threads_) {
        // A thread can't join itself: if a job destroys the pool, its thread is detached and
        // leaves run() once that job returns.
        if (thread.get_id() == std::this_thread::get_id()) {
            thread.detach();
        } else {
            thread.join();
        }
    }
}

void WorkerPool::async(SerialQueue::Job job) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->jobs.push_back(std::move(job));
    }
    state_->changed.notify_one();
}

}  // namespace tolva
