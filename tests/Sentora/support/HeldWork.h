#pragma once

#include <deque>
#include <functional>

#include "scheduling/BackgroundWork.h"

namespace sentora {

// Background work that waits until the test lets it run, on the test's own thread: a service
// can be caught with its work under way, and then let finish.
class HeldWork final : public BackgroundWork {
public:
    // BackgroundWork
    void run(Job job) override { jobs_.push_back(std::move(job)); }
    using BackgroundWork::run;

    std::size_t pending() const { return jobs_.size(); }
    // Runs the oldest job and then its answer; false when none waits.
    bool runNext() {
        if (jobs_.empty()) return false;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        job()();
        return true;
    }
    // Runs the oldest job's work only and hands back its answer, for the test to run when it
    // chooses: answers can then come in another order than the work was asked for.
    std::function<void()> runNextWork() {
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        return job();
    }
    // Runs every job, and those their answers hand on, until none is left.
    void drain() {
        while (runNext()) {
        }
    }

private:
    std::deque<Job> jobs_;
};

}  // namespace sentora
