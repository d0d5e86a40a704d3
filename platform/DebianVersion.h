#pragma once

#include <string_view>

namespace tolva::platform {

// Orders two Debian package versions ("[epoch:]upstream[-revision]") as dpkg does: negative when
// `left` is older, 0 when they are equal, positive when it is newer. A "~" sorts before
// anything, even the end of the text ("1.0~rc1" < "1.0").
int compareDebianVersions(std::string_view left, std::string_view right);

}  // namespace tolva::platform
