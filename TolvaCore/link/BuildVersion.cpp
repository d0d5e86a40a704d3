/*
 * Turns two macros from the build into constants, and stops the compilation when either of them is
 * not defined.
 */
#include "link/BuildVersion.h"

#ifndef TOLVA_BUILD_NUMBER
#error "the build defines TOLVA_BUILD_NUMBER for this file"
#endif
#ifndef TOLVA_SHORT_VERSION
#error "the build defines TOLVA_SHORT_VERSION for this file"
#endif

namespace tolva::BuildVersion {

const std::string_view shortVersion = TOLVA_SHORT_VERSION;
const std::string_view buildNumber = TOLVA_BUILD_NUMBER;

}  // namespace tolva::BuildVersion
