#pragma once

#include <string>

namespace sentora {

// The program's version as people see it: the project's version and, in parentheses, the build
// number ("1.4.0 (212)").
std::string versionText();

}  // namespace sentora
