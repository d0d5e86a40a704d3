/*
 * Caps the allocator's arenas through mallopt, which returns 1 on success.
 */
#include "shell/HeapArenas.h"

#include <malloc.h>

namespace sentora {

bool shareHeapArenas() { return ::mallopt(M_ARENA_MAX, heapArenaLimit) == 1; }

}  // namespace sentora
