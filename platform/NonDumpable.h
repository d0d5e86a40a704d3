#pragma once

#include <expected>
#include <system_error>

namespace tolva::platform {

// Closes the calling process to the other processes of its user: none of them may attach a
// debugger to it, read its memory or its private /proc files, and it leaves no core dump. Root
// (the filter, which checks who connects) still may. The application calls it first thing, so a
// program of the same user cannot take over the process that steers the firewall.
std::expected<void, std::error_code> makeNonDumpable();

}  // namespace tolva::platform
