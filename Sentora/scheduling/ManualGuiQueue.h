#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "scheduling/GuiQueue.h"

namespace sentora {

// A GUI queue whose work runs only when a test runs it, on the test's own thread, which then
// stands for the GUI thread. Other threads may post at any time.
class ManualGuiQueue final : public GuiQueue {
public:
    // GuiQueue
    void post(Work work) override;

    // Runs what was posted until now (and what that posts in turn); the number of jobs run.
    std::size_t runPending();
    // Runs posted work as it comes until `done` holds, for at most `ceiling`; whether it held.
    bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds ceiling = std::chrono::seconds(30));
    // Jobs posted and not run yet.
    std::size_t pending() const;
    // Waits, running nothing, until at least `count` jobs are posted, for at most `ceiling`.
    bool waitForPending(std::size_t count, std::chrono::milliseconds ceiling = std::chrono::seconds(30));

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<Work> work_;
};

}  // namespace sentora
