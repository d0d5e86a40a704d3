#pragma once

// Where the benchmarks' drawing keeps its compiled GL programs. Qt keeps them in the user's cache,
// shared by every Qt program, and the software rasteriser's programs differ with the number of
// cores the process may use: a benchmark on two cores after a test run on nine found its programs
// rejected, compiled them from source and held ≈ 6.4 MB more heap for the rest of its run (the
// swing of the memory figures). A cache per core count gives each run the programs that runs on
// the same cores left, as a user's own launches find theirs.

#include <cstdlib>
#include <string>

#include "shell/SceneGraphSettings.h"

namespace sentora {

inline void keepProgramCachePerCoreCount() {
    const int count = usableCores();
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::string base = cache && *cache ? cache : std::string(home ? home : "/tmp") + "/.cache";
    setenv("XDG_CACHE_HOME", (base + "/sentora-bench-on-" + std::to_string(count) + "-cores").c_str(), 1);
}

}  // namespace sentora
