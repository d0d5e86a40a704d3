/*
 * Unregisters the legacy helper's service when the registry still knows it, and logs the outcome.
 */
#include "system/LegacyHelper.h"

#include <spdlog/spdlog.h>

#include "Log.h"
#include "link/TolvaIDs.h"
#include "system/ServiceRegistry.h"

namespace sentora::LegacyHelper {

std::string unitName() {
    std::string name(tolva::TolvaIDs::legacyHelperPlist);
    constexpr std::string_view plist = ".plist";
    // "a.plist" becomes "a.service"; a name without the ending just gets ".service" added.
    if (name.ends_with(plist)) name.resize(name.size() - plist.size());
    return name + ".service";
}

void unregister(ServiceRegistry& registry) {
    const auto unit = unitName();
    const auto status = registry.status(unit);
    // A service awaiting approval is registered too, so it is removed like an enabled one; with
    // other statuses nothing is done or logged.
    if (status != ServiceRegistry::Status::enabled && status != ServiceRegistry::Status::requiresApproval) return;
    registry.unregister(unit, [](std::optional<std::string> error) {
        auto log = tolva::platform::logger("cleanup");
        if (error) {
            log->error("legacy helper unregister: {}", *error);
        } else {
            log->info("unregistered legacy pf helper");
        }
    });
}

}  // namespace sentora::LegacyHelper
