#pragma once

#include <poll.h>

#include <atomic>
#include <expected>
#include <system_error>

namespace tolva::platform {

// Stops a thread that waits in poll(): the thread watches `pollEntry()` beside its own
// descriptors and ends its loop once `raised()`; its owner calls `raise()` and then joins it.
// Once raised, the signal stays raised, so every later poll returns at once.
class StopSignal {
public:
    // A signal not yet raised, or the system's reason for refusing its descriptor.
    static std::expected<StopSignal, std::error_code> make();

    StopSignal(StopSignal&& other) noexcept;
    StopSignal& operator=(StopSignal&&) = delete;
    ~StopSignal();

    // From any thread.
    void raise();
    bool raised() const { return raised_.load(); }
    // Readable once raised.
    pollfd pollEntry() const { return {fd_, POLLIN, 0}; }

private:
    explicit StopSignal(int fd) : fd_(fd) {}

    int fd_;
    std::atomic<bool> raised_ = false;
};

}  // namespace tolva::platform
