#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"

namespace tolva {

// A serial queue on a virtual clock, for tests: nothing runs until the test says so, and time
// moves only when the test moves it. Any thread may queue jobs and read the time (a link's
// thread hands work over just as it would to a real queue); jobs run only on the thread that
// calls runDue, advance or sync, one at a time.
class VirtualSerialQueue final : public SerialQueue, public Clock {
public:
    explicit VirtualSerialQueue(Date start = Date{1'000'000'000});

    // Clock
    Date now() const override;

    // SerialQueue
    void async(Job job) override;
    void asyncAfter(double seconds, Job job) override;
    // Runs the jobs due now, in order, until `job` has run.
    void sync(Job job) override;

    // Runs every job that is due now, also those that they queue for now.
    void runDue() { advance(0); }
    // Moves the clock forward by `seconds`, running each job when its time comes.
    void advance(double seconds);
    // Jobs still waiting.
    std::size_t pendingCount() const;

private:
    // Runs the first job due at or before `until`, moving the clock to its time; false when none is.
    bool runNext(double until);

    mutable std::mutex mutex_;
    Date now_;
    std::map<std::pair<double, std::uint64_t>, Job> jobs_;  // by due time, then arrival
    std::uint64_t arrivals_ = 0;
    std::thread::id runner_;  // the thread running a job now, if any (sync from inside a job runs at once)
};

}  // namespace tolva
