#pragma once

#include <string>
#include <string_view>

// The product's identities in one place: the developer team, the bundle identifiers of the
// application and the filter, the shared group folder, the filter's service name, the logging
// subsystem, and the requirement texts both ends of the link name their peer by.
namespace tolva::TolvaIDs {

inline constexpr std::string_view teamID = "BRN4T0LVA2";
inline constexpr std::string_view appBundleID = "com.brenmoor.tolva";
inline constexpr std::string_view filterBundleID = "com.brenmoor.tolva.filter";
inline constexpr std::string_view appGroupID = "BRN4T0LVA2.com.brenmoor.tolva";
inline constexpr std::string_view logSubsystem = "com.brenmoor.tolva";

// The filter's service name before the build number.
inline constexpr std::string_view filterMachServicePrefix = "BRN4T0LVA2.com.brenmoor.tolva.filter.xpc.";

// The filter's service name for this build: the prefix and the build number
// (`BuildVersion::buildNumber`).
std::string filterMachService();

// The requirement text naming the peer with `identifier`, signed by the developer team.
std::string requirement(std::string_view identifier);
// requirement(appBundleID), built on first use and kept for the life of the process.
const std::string& appRequirement();

}  // namespace tolva::TolvaIDs
