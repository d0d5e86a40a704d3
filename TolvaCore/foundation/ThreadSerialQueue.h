#pragma once

#include <memory>
#include <thread>

#include "foundation/SerialQueue.h"

namespace tolva {

// A serial queue on a thread of its own; delays count on the monotonic clock. Destroying it
// drops the jobs that have not run (a job running at that moment finishes first, unless the
// queue is destroyed from inside its own job).
class ThreadSerialQueue final : public SerialQueue {
public:
    ThreadSerialQueue();
    ~ThreadSerialQueue() override;

    ThreadSerialQueue(const ThreadSerialQueue&) = delete;
    ThreadSerialQueue& operator=(const ThreadSerialQueue&) = delete;

    // SerialQueue
    void async(Job job) override;
    void asyncAfter(double seconds, Job job) override;
    // Also returns when the queue drops the job unrun because it is being destroyed.
    void sync(Job job) override;

    bool isCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    struct State;

    std::shared_ptr<State> state_;  // shared with the thread, which may outlive this object
    std::thread thread_;
};

}  // namespace tolva
