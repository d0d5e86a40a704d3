#include "shell/HeapTrim.h"

#include <malloc.h>

namespace sentora {

void returnFreedMemory() { ::malloc_trim(0); }

bool mapLargeBlocksApart() { return ::mallopt(M_MMAP_THRESHOLD, largeBlockBytes) == 1; }

HeapTrim::HeapTrim(Scheduler& scheduler, double delay, Trim trim)
    : scheduler_(scheduler), delay_(delay), trim_(std::move(trim)) {}

// The scheduled callback captures this, so it must not run after the object is gone.
HeapTrim::~HeapTrim() { pending_.cancel(); }

void HeapTrim::afterWork() {
    // Later calls do not push a waiting trim back.
    if (pending_.isPending()) return;
    pending_ = scheduler_.after(delay_, [this] { trim_(); });
}

}  // namespace sentora
