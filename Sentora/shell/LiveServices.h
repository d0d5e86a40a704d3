/*
 * Hands the application its services through an override for each one, and joins what they run on:
 * the filter setup, the scheduler, the outside peers, a GUI queue and a background worker built on
 * that queue. The constructor only stores the three it is given; the other two are made with the
 * object.
 */
#pragma once

#include <memory>

#include "link/FilterSetup.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/GuiQueue.h"
#include "shell/OutsidePeers.h"
#include "shell/StandInServices.h"

namespace sentora {

class Scheduler;

// The running program's services: the real filter link, database and system services, and
// stand-ins where the application has no real one yet.
class LiveServices final : public StandInServices {
public:
    // Leaving out `peers` takes the defaults of OutsidePeers: the public services and the product
    // server that the installed resource names.
    LiveServices(FilterSetup filter, Scheduler& scheduler, OutsidePeers peers = {})
        : filter_(std::move(filter)), scheduler_(scheduler), peers_(std::move(peers)) {}

    // AppServices
    std::unique_ptr<PromptQueue> makePromptQueue(Scheduler& scheduler) override;
    std::unique_ptr<AIEngine> makeAIEngine() override;
    std::unique_ptr<LogoStore> makeLogoStore() override;
    std::unique_ptr<ExtensionClient> makeExtensionClient() override;
    std::unique_ptr<SystemExtensionActivator> makeActivator() override;
    std::unique_ptr<FilterConfigurationStore> makeFilterConfigurationStore() override;
    std::unique_ptr<RuleStore> makeRuleStore(const Scheduler& clock) override;
    GeoDatabaseFolders geoDatabaseFolders() override;
    std::unique_ptr<IntelService> makeIntelService(AppModel& model) override;
    std::unique_ptr<ShieldService> makeShieldService(AppModel& model) override;
    std::unique_ptr<BlockedPagesService> makeBlockedPagesService(AppModel& model) override;
    std::unique_ptr<ActivityManager> makeActivityManager(AppModel& model) override;
    // Takes the rule store and the notifications by reference, so both must exist before this is
    // called.
    std::unique_ptr<LANScanWatch> makeLANScanWatch(RuleStore& rules, UserNotifications& notifications,
                                                   Scheduler& scheduler) override;
    std::unique_ptr<UserNotifications> makeUserNotifications() override;
    std::unique_ptr<ProfileManager> makeProfileManager(AppModel& model) override;
    std::unique_ptr<ClipboardWatch> makeClipboardWatch() override;
    std::unique_ptr<CaptureWatch> makeCaptureWatch(ConnectionStore& connections, Scheduler& scheduler) override;
    std::unique_ptr<AppUpdater> makeAppUpdater() override;
    std::unique_ptr<GeoUpdater> makeGeoUpdater(tolva::MMDBGeoResolver& resolver) override;
    std::unique_ptr<BluetoothVisibility> makeBluetoothVisibility() override;
    bool runsInstalled() const override;

private:
    FilterSetup filter_;
    // Not owned: the scheduler must outlive this object. SentoraApp creates its scheduler before
    // its services for this reason.
    Scheduler& scheduler_;
    OutsidePeers peers_;
    std::shared_ptr<GuiQueue> gui_ = std::make_shared<QtGuiQueue>();
    // Must stay declared after `gui_`: members are initialised in declaration order, and this one
    // is built from that pointer.
    PooledWork background_{gui_};
};

}  // namespace sentora
