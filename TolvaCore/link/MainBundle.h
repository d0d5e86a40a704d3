#pragma once

#include "json/JSON.h"

namespace tolva::MainBundle {

// The running program's information dictionary, our stand-in for a bundle's property list.
// It holds "CFBundleShortVersionString", the project's version, and "CFBundleVersion", the
// build number that the build writes in (CMake option TOLVA_BUILD_NUMBER); the application and
// the filter come from one build and so agree on it.
JSON::Value infoDictionary();

}  // namespace tolva::MainBundle
