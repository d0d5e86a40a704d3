// The scan floor alone, for strace and perf: camera-scan-floor [proc folder] [rounds] [device
// prefix] prints the mean time of one pass in milliseconds and what it found.

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "CameraScanFloor.h"

int main(int argc, char** argv) {
    const char* root = argc > 1 ? argv[1] : "/proc";
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
    const char* prefix = argc > 3 ? argv[3] : "/dev/video";
    std::size_t found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) found = sentora::bench::scanFloor(root, prefix);
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    std::printf("%.3f ms a pass over %s (%zu on a video device)\n", spent.count() / rounds, root, found);
}
