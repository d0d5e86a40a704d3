#pragma once

#include <cstddef>
#include <string_view>

namespace sentora::bench {

// The least a camera scan can ask of the kernel when it reads every descriptor table: list the
// process folder, then for each process open its "fd" folder, list it to the end and read each
// link. Only bare system calls, nothing of the program's own: what it costs is the floor under
// the scan's own figure. The number of descriptors whose link begins with `prefix`.
std::size_t scanFloor(const char* procRoot, std::string_view prefix);

}  // namespace sentora::bench
