// The program around a harness. Given files or folders on its command line it replays each file
// once, so every seed and every input that once failed is tried on each test run (and, in the
// sanitizer build, under the sanitizers). Built by an AFL++ compiler and run without arguments it
// is a persistent-mode target that reads each test case from shared memory.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "FuzzTarget.h"

namespace tolva::fuzz {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

}  // namespace tolva::fuzz

// Most harnesses have nothing to do before their first input.
#pragma weak LLVMFuzzerInitialize

namespace {

// A page that no access may touch. An empty input is handed over as its address: a buffer of
// length 0 from the heap still has a byte behind it (the address sanitizer backs it with one),
// so a harness reading data[0] of an empty input would go unseen, with or without sanitizers.
const std::uint8_t* guardPage() {
    static const auto* page = [] {
        void* mapped = ::mmap(nullptr, static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)), PROT_NONE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            std::perror("fuzz driver: mmap");
            std::abort();
        }
        return static_cast<const std::uint8_t*>(mapped);
    }();
    return page;
}

// Hands the target a copy of the input in a buffer of exactly its length, so that a read past
// the input's end leaves the buffer and the address sanitizer sees it.
void runExactly(const void* input, std::size_t size) {
    if (size == 0) {
        LLVMFuzzerTestOneInput(guardPage(), 0);
        return;
    }
    const std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[size]);
    std::memcpy(copy.get(), input, size);
    LLVMFuzzerTestOneInput(copy.get(), size);
}

void replay(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    const std::vector<char> content{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    runExactly(content.data(), content.size());
}

int replayAll(int argc, char** argv) {
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
                if (!entry.is_regular_file()) continue;
                replay(entry.path());
                ++count;
            }
        } else if (std::filesystem::exists(path)) {
            replay(path);
            ++count;
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}

}  // namespace

#ifdef __AFL_FUZZ_TESTCASE_LEN

__AFL_FUZZ_INIT();

// The persistent-mode macros are GNU statement expressions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    if (argc > 1) return replayAll(argc, argv);
    __AFL_INIT();
    const unsigned char* input = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(10000)) runExactly(input, static_cast<std::size_t>(__AFL_FUZZ_TESTCASE_LEN));
    return 0;
}
#pragma GCC diagnostic pop

#else

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    return replayAll(argc, argv);
}

#endif
