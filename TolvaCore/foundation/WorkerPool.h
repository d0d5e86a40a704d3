#pragma once

#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/SerialQueue.h"

namespace tolva {

// A few threads that take jobs from one queue, each job on the first thread free: one slow job
// holds up only the jobs that wait for that thread, never those a free thread can take. Jobs run
// in no particular order. Destroying the pool drops the jobs that have not started (a job
// running at that moment finishes first, unless the pool is destroyed from inside a job).
class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    ~WorkerPool();

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void async(SerialQueue::Job job);

private:
    struct State;

    std::shared_ptr<State> state_;  // shared with the threads, which may outlive this object
    std::vector<std::thread> threads_;
};

}  // namespace tolva
