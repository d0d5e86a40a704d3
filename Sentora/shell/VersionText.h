#pragma once

#include <string>

#include "json/JSON.h"

namespace sentora {

// "<short version> (<build>)", each from the information dictionary ("CFBundleShortVersionString",
// "CFBundleVersion"); a missing or non-text value is written as 0.
std::string versionText(const tolva::JSON::Value& infoDictionary);
// The same for the running program.
std::string versionText();

}  // namespace sentora
