#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "ProcessTable.h"
#include "foundation/Date.h"

namespace tolva {

// Whether the process that held a process id when a rule was made still runs. The first time a
// rule's process is judged, its start is compared with the rule's creation on the wall clock
// (ProcessInfoProbe); from then on the process is known by its start in ticks since boot, which a
// step of the wall clock (a time sync after boot) cannot move. Safe to call from any thread.
class ProcessLiveness {
public:
    // The start of a process judged alive, by the id and creation time it was asked with.
    struct KnownStart {
        std::int32_t pid = 0;
        Date seenAt;
        std::uint64_t startTicks = 0;

        friend bool operator==(const KnownStart&, const KnownStart&) = default;
    };

    explicit ProcessLiveness(const platform::ProcessTable& table) : table_(table) {}

    bool isAlive(std::int32_t pid, Date seenAt);

    std::vector<KnownStart> knownStarts() const;
    // Takes what an earlier judge knew in this boot (a previous run of the program), so that
    // its first judgement of those processes does not lean on the wall clock either.
    void remember(std::span<const KnownStart> starts);

private:
    const platform::ProcessTable& table_;
    mutable std::mutex mutex_;
    // The start ticks of the process judged alive, by the id and creation time it was asked with.
    std::map<std::pair<std::int32_t, double>, std::uint64_t> knownStarts_;
};

}  // namespace tolva
