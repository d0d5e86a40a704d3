#include <gtest/gtest.h>
#include <malloc.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/HeapArenas.h"

namespace sentora {
namespace {

// The heaps the allocator has made so far, as its own report lists them.
int heapsInUse() {
    char* text = nullptr;
    std::size_t size = 0;
    FILE* report = ::open_memstream(&text, &size);
    ::malloc_info(0, report);
    std::fclose(report);
    int heaps = 0;
    for (std::string_view rest(text, size); rest.find("<heap nr=") != std::string_view::npos;) {
        rest.remove_prefix(rest.find("<heap nr=") + 1);
        ++heaps;
    }
    std::free(text);
    return heaps;
}

// Threads that all allocate while the others live: each would get a heap of its own. The blocks
// are kept until all have joined, so the compiler cannot drop the allocations.
void allocateOnThreadsAtOnce(int threads) {
    std::barrier together(threads);
    std::vector<void*> blocks(threads);
    {
        std::vector<std::jthread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&together, &block = blocks[i]] {
                block = std::malloc(4096);
                together.arrive_and_wait();
            });
        }
    }
    for (void* block : blocks) std::free(block);
}

// In a process of its own (the death test's), so the cap and the heaps stay there.
TEST(HeapArenasTest, ThreadsShareTheCappedHeaps) {
    if (heapsInUse() >= heapArenaLimit) GTEST_SKIP() << "earlier tests' threads already made the capped heaps";
    EXPECT_EXIT(
        {
            const int before = heapsInUse();
            if (!shareHeapArenas()) std::_Exit(2);
            allocateOnThreadsAtOnce(3 * heapArenaLimit);
            const int after = heapsInUse();
            std::fprintf(stderr, "heaps before %d, after %d\n", before, after);
            std::_Exit(after == heapArenaLimit ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace sentora
