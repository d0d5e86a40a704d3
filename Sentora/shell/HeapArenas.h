#pragma once

namespace sentora {

// How many heaps the C library's allocator keeps for the process's threads. By default each
// thread gets one of its own (up to eight a core), and memory a thread frees is reused only by the
// threads of its heap: with the render thread, the rasterisers, the QML loader and the workers each
// on its own, the open window holds ≈ 6 MB more than on four shared heaps.
inline constexpr int heapArenaLimit = 4;

// Caps the heaps at `heapArenaLimit`. Called first in main(), before any thread starts: a thread
// keeps the heap it already has. False when the allocator refused.
bool shareHeapArenas();

}  // namespace sentora
