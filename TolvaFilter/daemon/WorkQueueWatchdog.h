#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "foundation/SerialQueue.h"

namespace tolva {

// Feeds the service manager's watchdog only while the filter's work queue keeps running: each
// tick sends the keep-alive when the queue has run the previous tick's probe, and queues a new
// one. A stuck queue (a prompt or a push that never ends) thus stops the keep-alives, and the
// service manager restarts the daemon.
class WorkQueueWatchdog {
public:
    WorkQueueWatchdog(SerialQueue& work, std::function<void()> keepAlive);

    void tick();

private:
    SerialQueue& work_;
    std::function<void()> keepAlive_;
    std::shared_ptr<std::atomic<bool>> answered_ = std::make_shared<std::atomic<bool>>(true);
    bool reportedStall_ = false;
};

}  // namespace tolva
