#pragma once

#include <cstddef>

namespace tolva {

// Asks for the cache lines of `size` bytes at `address` to be written soon, so that lines
// another core holds are on their way while the caller does other work. Only a hint: it reads
// and writes nothing. An asm statement, because the compiler's prefetch builtin vanished from
// some inlined callers.
inline void prefetchForWriting([[maybe_unused]] const void* address, [[maybe_unused]] std::size_t size) {
#if defined(__x86_64__) || defined(__i386__)
    const auto* bytes = static_cast<const char*>(address);
    for (std::size_t offset = 0; offset < size; offset += 64) asm volatile("prefetchw %0" ::"m"(bytes[offset]));
#endif
}

}  // namespace tolva
