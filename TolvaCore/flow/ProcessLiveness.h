#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include "ProcessTable.h"
#include "foundation/Date.h"

namespace tolva {

// Whether the process that held a process id when a rule was made still runs. The first time a
// rule's process is judged, its start is compared with the rule's creation on the wall clock
// (ProcessInfoProbe); from then on the process is known by its start in ticks since boot, which a
// step of the wall clock (a time sync after boot) cannot move. Safe to call from any thread.
class ProcessLiveness {
public:
    explicit ProcessLiveness(const platform::ProcessTable& table) : table_(table) {}

    bool isAlive(std::int32_t pid, Date seenAt);

private:
    const platform::ProcessTable& table_;
    std::mutex mutex_;
    // The start ticks of the process judged alive, by the id and creation time it was asked with.
    std::map<std::pair<std::int32_t, double>, std::uint64_t> knownStarts_;
};

}  // namespace tolva
