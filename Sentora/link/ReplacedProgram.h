#pragma once

#include <filesystem>

namespace sentora {

// Whether the program file a process was started from has since been replaced or removed (an
// update installed while it runs). The filter then refuses every new connection from it: its
// peer check compares the program that runs with the file now at the installed path.
// `executable` is the process's "/proc/<pid>/exe".
bool programReplaced(const std::filesystem::path& executable = "/proc/self/exe");

}  // namespace sentora
