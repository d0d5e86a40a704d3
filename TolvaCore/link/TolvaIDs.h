#pragma once

#include <string>
#include <string_view>

#include "json/JSON.h"

// The product's identities in one place: the developer team, the bundle identifiers of the
// application and the filter, the shared group folder, the filter's service name, the logging
// subsystem, and the requirement texts both ends of the link name their peer by.
namespace tolva::TolvaIDs {

inline constexpr std::string_view teamID = "BRN4T0LVA2";
inline constexpr std::string_view appBundleID = "com.brenmoor.tolva";
inline constexpr std::string_view filterBundleID = "com.brenmoor.tolva.filter";
inline constexpr std::string_view appGroupID = "BRN4T0LVA2.com.brenmoor.tolva";
inline constexpr std::string_view legacyHelperPlist = "com.brenmoor.tolva.helper.plist";
inline constexpr std::string_view logSubsystem = "com.brenmoor.tolva";

// The filter's service name before the build number.
inline constexpr std::string_view filterMachServicePrefix = "BRN4T0LVA2.com.brenmoor.tolva.filter.xpc.";

// The filter's service name for the running program's build: the prefix and its
// "CFBundleVersion". Recomputed on every use.
std::string filterMachService();
// The same for an information dictionary: its "CFBundleVersion" when that is text, else "0".
std::string filterMachService(const JSON::Value& infoDictionary);

// The requirement text naming the peer with `identifier`, signed by the developer team.
std::string requirement(std::string_view identifier);
// requirement(appBundleID), built on first use and kept for the life of the process.
const std::string& appRequirement();

}  // namespace tolva::TolvaIDs
