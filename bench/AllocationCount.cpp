#include "AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {
thread_local std::uint64_t allocations = 0;
}

namespace tolva::bench {
std::uint64_t allocationsOnThisThread() { return allocations; }
}  // namespace tolva::bench

// The replaceable global allocation function, counting; array and nothrow forms call it.
void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}
