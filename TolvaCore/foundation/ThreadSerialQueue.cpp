#include "foundation/ThreadSerialQueue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <future>
#include <map>
#include <mutex>
#include <utility>

namespace tolva {

struct ThreadSerialQueue::State {
    using SteadyClock = std::chrono::steady_clock;

    std::mutex mutex;
    std::condition_variable changed;
    // Keyed by due time, then by arrival, so that jobs due together run in the order queued.
    std::map<std::pair<SteadyClock::time_point, std::uint64_t>, Job> jobs;
    std::uint64_t arrivals = 0;
    bool stopping = false;

    void add(SteadyClock::time_point due, Job job) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            jobs.emplace(std::pair(due, arrivals++), std::move(job));
        }
        changed.notify_one();
    }

    void run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (jobs.empty()) {
                changed.wait(lock);
                continue;
            }
            const auto first = jobs.begin();
            if (first->first.first > SteadyClock::now()) {
                changed.wait_until(lock, first->first.first);
                continue;
            }
            auto job = std::move(first->second);
            jobs.erase(first);
            lock.unlock();
            job();
            job = nullptr;  // whatever the job holds is released outside the lock too
            lock.lock();
        }
    }
};

ThreadSerialQueue::ThreadSerialQueue()
    : state_(std::make_shared<State>()), thread_([state = state_] { state->run(); }) {}

ThreadSerialQueue::~ThreadSerialQueue() {
    std::map<std::pair<State::SteadyClock::time_point, std::uint64_t>, Job> dropped;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        dropped.swap(state_->jobs);
    }
    state_->changed.notify_one();
    if (isCurrentThread()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void ThreadSerialQueue::async(Job job) { state_->add(State::SteadyClock::now(), std::move(job)); }

void ThreadSerialQueue::asyncAfter(double seconds, Job job) {
    using SteadyClock = State::SteadyClock;
    const auto now = SteadyClock::now();
    // A delay past the clock's range is never reached: converting it would overflow into the past.
    const double room = std::chrono::duration<double>(SteadyClock::time_point::max() - now).count();
    const auto due = !(seconds < room) ? SteadyClock::time_point::max()
                                       : now + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(seconds > 0 ? seconds : 0));
    state_->add(due, std::move(job));
}

void ThreadSerialQueue::sync(Job job) {
    if (isCurrentThread()) {
        job();
        return;
    }
    std::promise<void> ran;
    auto done = ran.get_future();
    async([&job, ran = std::move(ran)]() mutable {
        job();
        ran.set_value();
    });
    // A job dropped unrun breaks its promise, which ends the wait as well.
    done.wait();
}

}  // namespace tolva
