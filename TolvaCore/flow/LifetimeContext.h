#pragma once

#include <cstdint>
#include <functional>

#include "foundation/Date.h"
#include "rules/Rule.h"

namespace tolva::platform {
class ProcessTable;
}

namespace tolva {

// How rules that live until their app quits are judged. The process is the one that held the
// rule's process id when the rule was made (`seenAt`, the rule's creation date): an id taken
// over later by another process does not keep the rule alive.
struct LifetimeContext {
    std::function<bool(std::int32_t pid, Date seenAt)> isProcessAlive;

    // Asks `table`, knowing each process it has judged alive by its start since boot, so that
    // a step of the wall clock does not end a rule whose process still runs (ProcessLiveness).
    static LifetimeContext watching(const platform::ProcessTable& table);
    // Watches the kernel's process table.
    static const LifetimeContext& system();
};

// True only for an `untilAppQuits` rule whose process the context reports gone. Rules that live
// once, until restart or forever never expire here.
bool isExpired(const Rule& rule, const LifetimeContext& context);

}  // namespace tolva
