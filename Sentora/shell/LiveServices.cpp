#include "shell/LiveServices.h"

#include "UserFolders.h"
#include "link/LinkFilterConfigurationStore.h"
#include "rules/DatabaseRuleStore.h"
#include "system/SystemdServiceRegistry.h"

namespace sentora {

std::unique_ptr<ExtensionClient> LiveServices::makeExtensionClient() {
    return std::make_unique<LinkExtensionClient>(link_, scheduler_, gui_);
}

std::unique_ptr<FilterConfigurationStore> LiveServices::makeFilterConfigurationStore() {
    return std::make_unique<LinkFilterConfigurationStore>(link_.socketPath, link_.filter, gui_);
}

std::unique_ptr<RuleStore> LiveServices::makeRuleStore() { return DatabaseRuleStore::openDefault(); }

GeoDatabaseFolders LiveServices::geoDatabaseFolders() {
    auto folders = StandInServices::geoDatabaseFolders();
    // Newer downloaded databases live in the application's own data folder.
    if (auto support = tolva::platform::UserFolders::current().applicationSupport()) {
        folders.updated = *support / "Sentora";
    }
    return folders;
}

std::unique_ptr<ServiceRegistry> LiveServices::makeServiceRegistry() {
    return std::make_unique<SystemdServiceRegistry>();
}

}  // namespace sentora
