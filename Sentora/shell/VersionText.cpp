/*
 * Joins the two build constants into a fresh string on each call.
 */
#include "shell/VersionText.h"

#include "link/BuildVersion.h"

namespace sentora {

std::string versionText() {
    using namespace tolva::BuildVersion;
    return std::string(shortVersion) + " (" + std::string(buildNumber) + ")";
}

}  // namespace sentora
