#pragma once

#include <functional>

#include "scheduling/Scheduler.h"

namespace sentora {

// Hands the heap's free pages back to the system. glibc keeps freed memory for reuse, in every
// thread's arena, so what a window's drawing or a burst of events once took stays counted as the
// process's until the heap is trimmed.
void returnFreedMemory();

// From this size up a block gets a mapping of its own, given back to the system as it is freed.
// glibc otherwise raises that size by itself to the largest block freed so far (up to 32 MB),
// after which a window's pictures and frame buffers are carved out of the threads' heaps, and
// what they leave between the blocks still in use there stays the process's once the window has
// gone.
inline constexpr int largeBlockBytes = 1 << 20;

// Keeps the size at `largeBlockBytes`. Called first in main(), before any thread allocates;
// false when the allocator refused.
bool mapLargeBlocksApart();

// Trims the heap a while after work that frees much (a batch of events taken in), once for all
// the work in that while: a steady stream costs one trim per `delay`.
class HeapTrim {
public:
    using Trim = std::function<void()>;

    HeapTrim(Scheduler& scheduler, double delay, Trim trim = returnFreedMemory);
    ~HeapTrim();
    HeapTrim(const HeapTrim&) = delete;
    HeapTrim& operator=(const HeapTrim&) = delete;

    void afterWork();

private:
    Scheduler& scheduler_;
    double delay_;
    Trim trim_;
    ScheduledTask pending_;
};

}  // namespace sentora
