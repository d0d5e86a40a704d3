#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace tolva {
class GeoResolver;
class MMDBGeoResolver;
class TolvaDatabase;
}  // namespace tolva

namespace sentora {

class AIEngine;
class ActivityManager;
class AgentWatch;
class AppModel;
class AppUpdater;
class Autopilot;
class BlockedPagesService;
class BluetoothVisibility;
class CaptureWatch;
class ClipboardWatch;
class CommandCenter;
class ConnectionStore;
class ExtensionClient;
class FilterConfigurationStore;
class GeoUpdater;
class HabitMemory;
class HelpIndex;
class IntelService;
class LANScanWatch;
class LogoStore;
class MenuTracking;
class ProfileManager;
class PromptQueue;
class RuleStore;
class Scheduler;
class ShieldService;
class SystemExtensionActivator;
class UserNotifications;

// Where the application finds its location databases: the copies it ships with, and the folder
// where newer downloaded copies are kept (none when the user has no data folder).
struct GeoDatabaseFolders {
    std::filesystem::path bundled;
    std::optional<std::filesystem::path> updated;
};

// Makes the application's services. The model asks for each in its fixed order, so the real
// program, snapshot mode and tests each give it their own: live services, still sample data, or
// fakes that record what happened. A service made with the model holds it only as a reference;
// the model outlives it.
class AppServices {
public:
    virtual ~AppServices() = default;

    // Made by the model's constructor, in this order.
    virtual std::unique_ptr<ClipboardWatch> makeClipboardWatch() = 0;
    virtual std::unique_ptr<PromptQueue> makePromptQueue(Scheduler& scheduler) = 0;
    virtual std::unique_ptr<AIEngine> makeAIEngine() = 0;
    virtual std::unique_ptr<AppUpdater> makeAppUpdater() = 0;
    virtual std::unique_ptr<LogoStore> makeLogoStore() = 0;
    virtual std::unique_ptr<ExtensionClient> makeExtensionClient() = 0;
    virtual std::unique_ptr<SystemExtensionActivator> makeActivator() = 0;
    // Where the content filter's on/off configuration is kept.
    virtual std::unique_ptr<FilterConfigurationStore> makeFilterConfigurationStore() = 0;
    virtual std::unique_ptr<RuleStore> makeRuleStore(const Scheduler& clock) = 0;
    virtual GeoDatabaseFolders geoDatabaseFolders() = 0;
    virtual std::unique_ptr<ConnectionStore> makeConnectionStore(const tolva::GeoResolver& geo, Scheduler& scheduler,
                                                                 MenuTracking& menuTracking) = 0;
    virtual std::unique_ptr<CaptureWatch> makeCaptureWatch(ConnectionStore& connections, Scheduler& scheduler) = 0;
    virtual std::unique_ptr<HabitMemory> makeHabitMemory(std::shared_ptr<tolva::TolvaDatabase> database,
                                                         Scheduler& scheduler) = 0;
    virtual std::unique_ptr<Autopilot> makeAutopilot(RuleStore& rules, ConnectionStore& connections,
                                                     HabitMemory* memory, Scheduler& scheduler) = 0;
    virtual std::unique_ptr<AgentWatch> makeAgentWatch(RuleStore& rules, AIEngine& ai, Scheduler& scheduler) = 0;

    // Made on first use.
    virtual std::unique_ptr<CommandCenter> makeCommandCenter(AppModel& model) = 0;
    virtual std::unique_ptr<IntelService> makeIntelService(AppModel& model) = 0;
    virtual std::unique_ptr<ShieldService> makeShieldService(AppModel& model) = 0;
    virtual std::unique_ptr<BlockedPagesService> makeBlockedPagesService(AppModel& model) = 0;
    virtual std::unique_ptr<ProfileManager> makeProfileManager(AppModel& model) = 0;
    // BlueZ on the system bus; elsewhere a watch with no bus, which reads as unknown.
    virtual std::unique_ptr<BluetoothVisibility> makeBluetoothVisibility() = 0;
    virtual std::unique_ptr<LANScanWatch> makeLANScanWatch(RuleStore& rules, UserNotifications& notifications,
                                                           Scheduler& scheduler) = 0;
    virtual std::unique_ptr<ActivityManager> makeActivityManager(AppModel& model) = 0;
    virtual std::unique_ptr<GeoUpdater> makeGeoUpdater(tolva::MMDBGeoResolver& resolver) = 0;

    // What the start-up sequence uses of the system.
    virtual std::unique_ptr<UserNotifications> makeUserNotifications() = 0;
    virtual std::unique_ptr<HelpIndex> makeHelpIndex() = 0;

    // Whether the running program is the installed one, which alone the filter service admits.
    virtual bool runsInstalled() const = 0;
};

}  // namespace sentora
