/*
 * Declares a complete set of service factories that a program can use as it is or derive from,
 * overriding the ones it has real services for. The factories hand ownership to the caller and
 * remember nothing about what they made. The one piece of state is a worker lent to some services,
 * which ties the lifetime of this object to theirs.
 */
#pragma once

#include "scheduling/BackgroundWork.h"
#include "shell/AppServices.h"

namespace sentora {

// Services that touch nothing outside the process: no filter link, no database, no downloads.
// Snapshot mode draws with them, and the live program takes the ones it has no real service
// for yet from here.
class StandInServices : public AppServices {
public:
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
    // Unlike its neighbours this returns plain folder settings by value, not a service.
    GeoDatabaseFolders geoDatabaseFolders() override;
    std::unique_ptr<ConnectionStore> makeConnectionStore(const tolva::GeoResolver& geo, Scheduler& scheduler,
                                                         MenuTracking& menuTracking) override;
    std::unique_ptr<CaptureWatch> makeCaptureWatch(ConnectionStore& connections, Scheduler& scheduler) override;
    std::unique_ptr<HabitMemory> makeHabitMemory(std::shared_ptr<tolva::TolvaDatabase> database,
                                                 Scheduler& scheduler) override;
    // `memory` may be null; the other arguments may not.
    std::unique_ptr<Autopilot> makeAutopilot(RuleStore& rules, ConnectionStore& connections, HabitMemory* memory,
                                             Scheduler& scheduler) override;
    std::unique_ptr<AgentWatch> makeAgentWatch(RuleStore& rules, AIEngine& ai, Scheduler& scheduler) override;
    // Factories that take the whole model may read peers from it during the call, so the model has
    // to make those peers first.
    std::unique_ptr<CommandCenter> makeCommandCenter(AppModel& model) override;
    std::unique_ptr<IntelService> makeIntelService(AppModel& model) override;
    std::unique_ptr<ShieldService> makeShieldService(AppModel& model) override;
    std::unique_ptr<BlockedPagesService> makeBlockedPagesService(AppModel& model) override;
    std::unique_ptr<ProfileManager> makeProfileManager(AppModel& model) override;
    std::unique_ptr<BluetoothVisibility> makeBluetoothVisibility() override;
    std::unique_ptr<LANScanWatch> makeLANScanWatch(RuleStore& rules, UserNotifications& notifications,
                                                   Scheduler& scheduler) override;
    std::unique_ptr<ActivityManager> makeActivityManager(AppModel& model) override;
    std::unique_ptr<GeoUpdater> makeGeoUpdater(tolva::MMDBGeoResolver& resolver) override;
    std::unique_ptr<UserNotifications> makeUserNotifications() override;
    std::unique_ptr<HelpIndex> makeHelpIndex() override;
    // A derived class for an installed program has to override this, or callers keep being told
    // otherwise.
    bool runsInstalled() const override { return false; }

protected:
    // Lends the worker without giving it away; derived classes may pass it to their own services
    // under the same lifetime rule.
    BackgroundWork& immediateWork() { return immediate_; }

private:
    // Has to outlive the services that received its address, such as the LAN watch, so destroy
    // those before this object.
    ImmediateWork immediate_;
};

}  // namespace sentora
