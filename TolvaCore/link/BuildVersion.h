#pragma once

#include <string_view>

// What the build compiled in: the project's version ("1.4.0") and the build number (CMake option
// TOLVA_BUILD_NUMBER, "0" when the build gives none). The application and the filter come from
// one build and so agree on both.
namespace tolva::BuildVersion {

extern const std::string_view shortVersion;
extern const std::string_view buildNumber;

}  // namespace tolva::BuildVersion
