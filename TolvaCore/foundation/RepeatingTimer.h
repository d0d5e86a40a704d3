#pragma once

#include <functional>
#include <memory>

#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"

namespace tolva {

// Runs a handler on a serial queue at fixed times: first `firstDelay` seconds after it is made,
// then every `interval` seconds counted from that start, so a late run does not push the later
// ones back (runs missed while the queue was busy are skipped, not bunched). Cancelling or
// destroying the timer stops it; a run already queued then does nothing, and a run in progress
// finishes. The queue must outlive the timer's queued runs.
class RepeatingTimer {
public:
    using Handler = std::function<void()>;

    RepeatingTimer(SerialQueue& queue, const Clock& clock, double firstDelay, double interval, Handler handler);
    ~RepeatingTimer();

    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Safe from any thread.
    void cancel();

private:
    struct State;

    std::shared_ptr<State> state_;
};

}  // namespace tolva
