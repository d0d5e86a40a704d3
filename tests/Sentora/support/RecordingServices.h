#pragma once

#include <string>
#include <vector>

#include "assistant/AIEngine.h"
#include "assistant/HabitMemory.h"
#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "kit/LogoStore.h"
#include "link/ExtensionClient.h"
#include "link/SystemExtensionActivator.h"
#include "places/CaptureWatch.h"
#include "places/ClipboardWatch.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleStore.h"
#include "settings/AppUpdater.h"
#include "shell/StandInServices.h"

namespace sentora {

// Stand-in services that write the name of each service into `made` as the model asks for it.
class RecordingServices : public StandInServices {
public:
    std::vector<std::string> made;

    std::unique_ptr<ClipboardWatch> makeClipboardWatch() override {
        return note("clipboard", StandInServices::makeClipboardWatch());
    }
    std::unique_ptr<PromptQueue> makePromptQueue() override {
        return note("prompts", StandInServices::makePromptQueue());
    }
    std::unique_ptr<AIEngine> makeAIEngine() override { return note("ai", StandInServices::makeAIEngine()); }
    std::unique_ptr<AppUpdater> makeAppUpdater() override {
        return note("appUpdater", StandInServices::makeAppUpdater());
    }
    std::unique_ptr<LogoStore> makeLogoStore() override { return note("logos", StandInServices::makeLogoStore()); }
    std::unique_ptr<ExtensionClient> makeExtensionClient() override {
        return note("extensionClient", StandInServices::makeExtensionClient());
    }
    std::unique_ptr<SystemExtensionActivator> makeActivator() override {
        return note("activator", StandInServices::makeActivator());
    }
    std::unique_ptr<RuleStore> makeRuleStore() override { return note("rules", StandInServices::makeRuleStore()); }
    GeoDatabaseFolders geoDatabaseFolders() override {
        made.push_back("geoResolver");
        return StandInServices::geoDatabaseFolders();
    }
    std::unique_ptr<ConnectionStore> makeConnectionStore(const tolva::GeoResolver& geo) override {
        return note("connections", StandInServices::makeConnectionStore(geo));
    }
    std::unique_ptr<CaptureWatch> makeCaptureWatch(ConnectionStore& connections) override {
        return note("capture", StandInServices::makeCaptureWatch(connections));
    }
    std::unique_ptr<HabitMemory> makeHabitMemory(std::shared_ptr<tolva::TolvaDatabase> database) override {
        return note("habitMemory", StandInServices::makeHabitMemory(std::move(database)));
    }
    std::unique_ptr<Autopilot> makeAutopilot(RuleStore& rules, ConnectionStore& connections,
                                             HabitMemory* memory) override {
        return note("autopilot", StandInServices::makeAutopilot(rules, connections, memory));
    }
    std::unique_ptr<AgentWatch> makeAgentWatch(RuleStore& rules, AIEngine& ai) override {
        return note("agentWatch", StandInServices::makeAgentWatch(rules, ai));
    }

private:
    template <class T>
    T note(const char* name, T service) {
        made.push_back(name);
        return service;
    }
};

}  // namespace sentora
