#pragma once

#include <functional>

namespace tolva {

// Runs jobs one at a time, in the order they became due: the stand-in for a serial dispatch
// queue. Code that owns state touched only from its jobs needs no lock for it.
// ThreadSerialQueue runs jobs on a thread of its own; VirtualSerialQueue runs them when a test
// moves its virtual clock.
class SerialQueue {
public:
    using Job = std::move_only_function<void()>;

    virtual ~SerialQueue() = default;
    // Runs `job` after every job queued before it.
    virtual void async(Job job) = 0;
    // Runs `job` once `seconds` have passed (at once when not positive).
    virtual void asyncAfter(double seconds, Job job) = 0;
    // Runs `job` after every job queued before it and returns once it has run. Called from one
    // of the queue's own jobs, it runs `job` at once instead of waiting for itself.
    virtual void sync(Job job) = 0;
};

}  // namespace tolva
