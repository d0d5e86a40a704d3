#include "daemon/DescriptorBudget.h"

#include <algorithm>

#include "ExecutedPrograms.h"
#include "ProcessCode.h"
#include "kernel/ProcessVersions.h"

namespace tolva {

DescriptorBudget DescriptorBudget::forLimit(std::size_t limit) {
    // Three eighths of the limit at most; the rest is for the work itself (queues, the link,
    // the files a look-up opens for a moment).
    return {
        .executedPrograms = std::clamp<std::size_t>(limit / 4, 1, platform::ExecutedPrograms::defaultCapacity),
        .processFolders = std::clamp<std::size_t>(limit / 16, 1, platform::LinuxProcessCode::defaultKeptFolders),
        .processHandles = std::clamp<std::size_t>(limit / 16, 1, ProcessVersions::defaultCapacity),
    };
}

}  // namespace tolva
