#pragma once

#include <functional>

#include "scheduling/Scheduler.h"

namespace sentora {

// Hands the heap's free pages back to the system. glibc keeps freed memory for reuse, in every
// thread's arena, so what a window's drawing or a burst of events once took stays counted as the
// process's until the heap is trimmed.
void returnFreedMemory();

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
