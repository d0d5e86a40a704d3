#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tolva::testing {

// Where a fake server's handler waits to play a silent peer. Open it before the server stops:
// the server waits for its handlers, and a handler at a closed gate waits out its limit.
class Gate {
public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }

    // Waits until the gate opens, at most `limit`; true when it opened.
    bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        return opened_.wait_for(lock, limit, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

}  // namespace tolva::testing
