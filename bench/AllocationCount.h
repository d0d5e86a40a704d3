#pragma once

#include <cstdint>

namespace tolva::bench {

// How many times this thread has called operator new since it began. The benchmark program
// replaces operator new with one that counts, so that hot paths can report allocations.
std::uint64_t allocationsOnThisThread();

}  // namespace tolva::bench
