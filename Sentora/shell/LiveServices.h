#pragma once

#include <memory>

#include "link/LinkExtensionClient.h"
#include "scheduling/GuiQueue.h"
#include "shell/StandInServices.h"

namespace sentora {

class Scheduler;

// The running program's services: the real filter link, database and system services, and
// stand-ins where the application has no real one yet.
class LiveServices final : public StandInServices {
public:
    LiveServices(LinkExtensionClient::Configuration link, Scheduler& scheduler)
        : link_(std::move(link)), scheduler_(scheduler) {}

    // AppServices
    std::unique_ptr<ExtensionClient> makeExtensionClient() override;
    std::unique_ptr<FilterConfigurationStore> makeFilterConfigurationStore() override;
    std::unique_ptr<RuleStore> makeRuleStore() override;
    GeoDatabaseFolders geoDatabaseFolders() override;
    std::unique_ptr<ServiceRegistry> makeServiceRegistry() override;

private:
    LinkExtensionClient::Configuration link_;
    Scheduler& scheduler_;
    std::shared_ptr<GuiQueue> gui_ = std::make_shared<QtGuiQueue>();
};

}  // namespace sentora
