#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "memory/Preference.h"
#include "shell/StandInServices.h"

namespace tolva {
class TolvaDatabase;
}  // namespace tolva

namespace sentora {

// What the fakes were asked to do, in order: "intel.start", "link.connect", ...
using Journal = std::vector<std::string>;

// The fakes (support/Fakes.h holds them).
struct FakeActivator;
struct FakeAIEngine;
struct FakeAppUpdater;
struct FakeAutopilot;
struct FakeAgentWatch;
struct FakeCaptureWatch;
struct FakeConnectionStore;
struct FakeExtensionClient;
struct FakeFilterConfigurationStore;
struct FakeGeoUpdater;
struct FakeHabitMemory;
struct FakeIntelService;
struct FakeProfileManager;
struct FakeShieldService;

// Every service the model makes, as a fake that writes into one journal. Tests set the knobs
// before they make the model and reach the fakes through the pointers afterwards.
class FakeServices final : public StandInServices {
public:
    FakeServices();
    ~FakeServices() override;

    Journal journal;
    std::vector<std::string> made;
    // Knobs.
    std::shared_ptr<tolva::TolvaDatabase> database;
    std::optional<std::string> loadError;  // why the rule store has no database
    GeoDatabaseFolders folders{.bundled = "/nonexistent", .updated = std::nullopt};
    bool translated = false;
    bool blockedPagesExist = false;
    std::vector<tolva::Preference> preferences;
    bool installed = true;
    // Makes the filter link instead of the fake one (a real link in the end-to-end tests).
    std::function<std::unique_ptr<ExtensionClient>()> makeLink;
    // Makes the threat service instead of the fake one (the real one in the end-to-end tests).
    std::function<std::unique_ptr<IntelService>(AppModel&)> makeIntel;

    // The fakes, once made.
    FakeExtensionClient* link = nullptr;
    PromptQueue* prompts = nullptr;
    FakeActivator* activator = nullptr;
    FakeFilterConfigurationStore* filterConfiguration = nullptr;
    RuleStore* rules = nullptr;
    FakeIntelService* intel = nullptr;
    FakeShieldService* shields = nullptr;
    FakeProfileManager* profiles = nullptr;
    FakeConnectionStore* connections = nullptr;
    FakeAIEngine* ai = nullptr;
    FakeHabitMemory* memory = nullptr;
    FakeAutopilot* autopilot = nullptr;
    FakeAgentWatch* agentWatch = nullptr;
    FakeAppUpdater* updater = nullptr;
    FakeGeoUpdater* geoUpdater = nullptr;
    FakeCaptureWatch* capture = nullptr;

    // AppServices
    std::unique_ptr<ClipboardWatch> makeClipboardWatch() override;
    std::unique_ptr<PromptQueue> makePromptQueue(Scheduler& scheduler) override;
    std::unique_ptr<AIEngine> makeAIEngine() override;
    std::unique_ptr<AppUpdater> makeAppUpdater() override;
    std::unique_ptr<LogoStore> makeLogoStore() override;
    std::unique_ptr<ExtensionClient> makeExtensionClient() override;
    std::unique_ptr<SystemExtensionActivator> makeActivator() override;
    std::unique_ptr<FilterConfigurationStore> makeFilterConfigurationStore() override;
    std::unique_ptr<RuleStore> makeRuleStore(const Scheduler& clock) override;
    GeoDatabaseFolders geoDatabaseFolders() override;
    std::unique_ptr<ConnectionStore> makeConnectionStore(const tolva::GeoResolver& geo, Scheduler& scheduler,
                                                         MenuTracking& menuTracking) override;
    std::unique_ptr<CaptureWatch> makeCaptureWatch(ConnectionStore&, Scheduler& scheduler) override;
    std::unique_ptr<HabitMemory> makeHabitMemory(std::shared_ptr<tolva::TolvaDatabase>, Scheduler&) override;
    std::unique_ptr<Autopilot> makeAutopilot(RuleStore& ruleStore, ConnectionStore& connectionStore,
                                             HabitMemory* habits, Scheduler& scheduler) override;
    std::unique_ptr<AgentWatch> makeAgentWatch(RuleStore& ruleStore, AIEngine& engine, Scheduler& scheduler) override;
    std::unique_ptr<IntelService> makeIntelService(AppModel& model) override;
    std::unique_ptr<ShieldService> makeShieldService(AppModel&) override;
    std::unique_ptr<BlockedPagesService> makeBlockedPagesService(AppModel&) override;
    std::unique_ptr<ProfileManager> makeProfileManager(AppModel&) override;
    std::unique_ptr<LANScanWatch> makeLANScanWatch(RuleStore& rules, UserNotifications& notifications,
                                                   Scheduler& scheduler) override;
    std::unique_ptr<ActivityManager> makeActivityManager(AppModel&) override;
    std::unique_ptr<GeoUpdater> makeGeoUpdater(tolva::MMDBGeoResolver&) override;
    bool runsInstalled() const override { return installed; }

private:
    template <class T>
    T keep(const char* name, T service);
    template <class Fake>
    std::unique_ptr<Fake> remember(Fake*& slot, std::unique_ptr<Fake> service);
};

}  // namespace sentora
