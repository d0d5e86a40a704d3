#pragma once

namespace tolva {

// A descriptor of the root of the cgroup v2 tree, where programs are attached that every process
// of the machine passes; -1 with errno set when there is none. Where no cgroup v2 tree is
// mounted, one is mounted for a moment to open its root and detached at once.
int openCgroupRoot();

}  // namespace tolva
