/*
 * Builds a small JSON object from two macros that the build must define; the preprocessor stops
 * compilation when either is missing.
 */
#include "link/MainBundle.h"

#include <nlohmann/json.hpp>

#ifndef TOLVA_BUILD_NUMBER
#error "the build defines TOLVA_BUILD_NUMBER for this file"
#endif
#ifndef TOLVA_SHORT_VERSION
#error "the build defines TOLVA_SHORT_VERSION for this file"
#endif

namespace tolva::MainBundle {

JSON::Value infoDictionary() {
    return JSON::Value{{"CFBundleShortVersionString", TOLVA_SHORT_VERSION}, {"CFBundleVersion", TOLVA_BUILD_NUMBER}};
}

}  // namespace tolva::MainBundle
