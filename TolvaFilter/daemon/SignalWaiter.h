#pragma once

#include <csignal>
#include <initializer_list>
#include <optional>

namespace tolva {

// Turns termination signals into events the main loop waits for. Made before any other thread
// starts: it blocks the signals in the calling thread, and threads started later inherit that,
// so the signals stay pending until the loop takes them.
class SignalWaiter {
public:
    explicit SignalWaiter(std::initializer_list<int> signals);

    // The next signal, or nothing when `timeout` seconds pass first (none: wait as long as it
    // takes).
    std::optional<int> wait(std::optional<double> timeout);

private:
    sigset_t signals_;
};

}  // namespace tolva
