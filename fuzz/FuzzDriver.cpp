// The program around a harness. Built by an AFL++ compiler it is a persistent-mode target that
// reads each test case from shared memory; built otherwise it replays the files and folders named
// on its command line, so every seed and every input that once failed is tried on each test run.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzTarget.h"

namespace tolva::fuzz {

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz property failed: %s\n", what);
    std::abort();
}

}  // namespace tolva::fuzz

#ifdef __AFL_FUZZ_TESTCASE_LEN

#include <unistd.h>  // the test-case macros read from a descriptor when shared memory is off

__AFL_FUZZ_INIT();

// The persistent-mode macros are GNU statement expressions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
int main() {
    __AFL_INIT();
    const unsigned char* input = __AFL_FUZZ_TESTCASE_BUF;
    while (__AFL_LOOP(10000)) LLVMFuzzerTestOneInput(input, static_cast<std::size_t>(__AFL_FUZZ_TESTCASE_LEN));
    return 0;
}
#pragma GCC diagnostic pop

#else

namespace {

std::size_t replay(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    const std::vector<char> content{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(content.data()), content.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
                if (entry.is_regular_file()) count += replay(entry.path());
            }
        } else if (std::filesystem::exists(path)) {
            count += replay(path);
        }
    }
    std::printf("%zu inputs replayed\n", count);
    return 0;
}

#endif
