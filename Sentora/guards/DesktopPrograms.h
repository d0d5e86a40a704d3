#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sentora::DesktopPrograms {

// How programs are found and started; tests give their own.
using Find = std::function<std::optional<std::string>(const std::string& name)>;
using Launch = std::function<bool(const std::vector<std::string>& command)>;

// The program's path on the search path; none when it is not installed.
std::optional<std::string> find(const std::string& name);
// Starts a command detached, without a shell, its first word the program; false when it did
// not start.
bool launch(const std::vector<std::string>& command);

}  // namespace sentora::DesktopPrograms
