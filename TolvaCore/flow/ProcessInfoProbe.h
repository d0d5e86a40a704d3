#pragma once

#include <cstdint>

#include "ProcessTable.h"
#include "foundation/Date.h"

// Questions about processes and the current boot that rule lifetimes depend on.
namespace tolva::ProcessInfoProbe {

// Whether a process with this id runs. Ids of 0 or less never do; when the process table cannot
// be read the answer is yes, so no rule is ever dropped because the probe failed.
bool isProcessAlive(std::int32_t pid, const platform::ProcessTable& table = platform::ProcessTable::system());

// Whether the process that held `pid` at `seenAt` still runs: as above, and the process now
// holding the id started no later than `seenAt` (a later one reused the id of one that quit).
bool isProcessAlive(std::int32_t pid, Date seenAt,
                    const platform::ProcessTable& table = platform::ProcessTable::system());

// Whether `status` (of the process now holding an id) is that of the process that held it at
// `seenAt`: gone is no; unknown is yes; a running one must have started no later than `seenAt`.
bool startedBy(const platform::ProcessStatus& status, Date seenAt);

// The boot time in whole seconds since 1970, or 0 when it cannot be read.
std::int64_t bootTime(const platform::ProcessTable& table = platform::ProcessTable::system());

}  // namespace tolva::ProcessInfoProbe
