#pragma once

#include <cstddef>

namespace tolva {

// How many descriptors the daemon's pools may keep, from its limit. Any user grows them by
// running programs and opening flows, so each has a share small enough that together they stay
// well under the limit: a look-up always finds descriptors free, however many programs the
// machine runs, and no flow is charged to a program it could not read.
struct DescriptorBudget {
    std::size_t executedPrograms = 0;  // program files of the processes that executed lately
    std::size_t processFolders = 0;    // /proc folders of the processes behind flows
    std::size_t processHandles = 0;    // pidfds of the processes the connect records name

    static DescriptorBudget forLimit(std::size_t limit);
    std::size_t total() const { return executedPrograms + processFolders + processHandles; }
};

}  // namespace tolva
