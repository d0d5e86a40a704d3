#pragma once

#include <string_view>

namespace tolva::platform {

// Whether a path lies where only the distribution installs programs: /usr (but not
// /usr/local), /bin, /sbin and the library folders. "." and ".." are resolved first, so
// "/usr/local/../bin/x" is a system path and "/usr/../tmp/x" is not.
bool isSystemPath(std::string_view path);

}  // namespace tolva::platform
