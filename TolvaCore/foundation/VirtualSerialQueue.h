#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"

namespace tolva {

// A serial queue on a virtual clock, for tests: nothing runs until the test says so, and time
// moves only when the test moves it. Use it from one thread.
class VirtualSerialQueue final : public SerialQueue, public Clock {
public:
    explicit VirtualSerialQueue(Date start = Date{1'000'000'000});

    // Clock
    Date now() const override { return now_; }

    // SerialQueue
    void async(Job job) override;
    void asyncAfter(double seconds, Job job) override;

    // Runs every job that is due now, also those that they queue for now.
    void runDue() { advance(0); }
    // Moves the clock forward by `seconds`, running each job when its time comes.
    void advance(double seconds);
    // Jobs still waiting.
    std::size_t pendingCount() const { return jobs_.size(); }

private:
    Date now_;
    std::map<std::pair<double, std::uint64_t>, Job> jobs_;  // by due time, then arrival
    std::uint64_t arrivals_ = 0;
};

}  // namespace tolva
