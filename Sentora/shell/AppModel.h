#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QVariantList>

#include "connections/TrafficCounters.h"
#include "foundation/Date.h"
#include "geo/GeoResult.h"
#include "link/LinkState.h"
#include "memory/Preference.h"
#include "rules/AppSettings.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"

namespace tolva {
class MMDBGeoResolver;
struct FlowEvent;
}  // namespace tolva

class QQuickWindow;

namespace sentora {

class AIEngine;
class ActivityManager;
class AgentWatch;
class AppActivity;
class AppServices;
class AppUpdater;
class Autopilot;
class BlockedPagesService;
class BluetoothVisibility;
class CaptureWatch;
class ClipboardWatch;
class CommandCenter;
class ConnectionStore;
class EventBacklog;
class HeapTrim;
class ExtensionClient;
class FilterPreferences;
class Firewall;
class GeoUpdater;
class HabitMemory;
class HelpIndex;
class IntelService;
class LANScanWatch;
class LogoStore;
class MenuTracking;
class Navigation;
class PeriodicLoop;
class ProfileManager;
class PromptQueue;
class RuleFiles;
class RuleStore;
class Scheduler;
class SystemExtensionActivator;
class ShieldService;
class UserNotifications;

// The application's hub, on the GUI thread: it owns every long-lived service, creates them in a
// fixed order, wires the filter link, starts everything once, runs the periodic loops and hands
// the filter's events on. Views are given the services they use, one property each; they never
// write the model's state. Every setter is silent when the value is equal.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its one model.")
    // The services the views are given.
    Q_PROPERTY(sentora::Firewall* firewall READ firewallObject CONSTANT)
    Q_PROPERTY(sentora::Navigation* navigation READ navigationObject CONSTANT)
    Q_PROPERTY(sentora::Scheduler* scheduler READ schedulerObject CONSTANT)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connectionsObject CONSTANT)
    Q_PROPERTY(sentora::RuleStore* rules READ rulesObject CONSTANT)
    Q_PROPERTY(sentora::RuleFiles* ruleFiles READ ruleFilesObject CONSTANT)
    Q_PROPERTY(sentora::LogoStore* logos READ logosObject CONSTANT)
    Q_PROPERTY(sentora::AppUpdater* updater READ updaterObject CONSTANT)
    Q_PROPERTY(sentora::IntelService* intel READ intelObject CONSTANT)
    Q_PROPERTY(sentora::ProfileManager* profiles READ profilesObject CONSTANT)
    Q_PROPERTY(sentora::BluetoothVisibility* bluetooth READ bluetoothObject CONSTANT)
    Q_PROPERTY(sentora::CaptureWatch* capture READ captureObject CONSTANT)
    Q_PROPERTY(sentora::ClipboardWatch* clipboard READ clipboardObject CONSTANT)
    Q_PROPERTY(sentora::LANScanWatch* lanScan READ lanScanObject CONSTANT)
    Q_PROPERTY(sentora::ShieldService* shields READ shieldsObject CONSTANT)
    Q_PROPERTY(sentora::BlockedPagesService* blockedPages READ blockedPagesObject CONSTANT)
    Q_PROPERTY(sentora::ActivityManager* activity READ activityObject CONSTANT)
    Q_PROPERTY(sentora::CommandCenter* commandCenter READ commandCenterObject CONSTANT)
    Q_PROPERTY(sentora::Autopilot* autopilot READ autopilotObject CONSTANT)
    Q_PROPERTY(sentora::AIEngine* ai READ aiObject CONSTANT)
    Q_PROPERTY(sentora::GeoUpdater* geoUpdater READ geoUpdaterObject CONSTANT)
    Q_PROPERTY(sentora::AgentWatch* agentWatch READ agentWatchObject CONSTANT)
    Q_PROPERTY(sentora::AIEngine* ai READ aiObject CONSTANT)
    Q_PROPERTY(sentora::HelpIndex* help READ helpObject CONSTANT)
    // The preferences list's rows: `id`, `sentence` and `detail` of each, newest first.
    Q_PROPERTY(QVariantList preferenceRows READ preferenceRows NOTIFY preferencesChanged)
    // The loaded city database's type as its metadata names it, empty for none: the About window
    // reads it as it opens.
    Q_PROPERTY(QString cityDatabaseType READ cityDatabaseType CONSTANT)
    Q_MOC_INCLUDE(<QQuickWindow>)
    Q_MOC_INCLUDE("assistant/AIEngine.h")
    Q_MOC_INCLUDE("assistant/CommandCenter.h")
    Q_MOC_INCLUDE("autopilot/AgentWatch.h")
    Q_MOC_INCLUDE("autopilot/Autopilot.h")
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("firewall/Firewall.h")
    Q_MOC_INCLUDE("globe/GeoUpdater.h")
    Q_MOC_INCLUDE("guards/BluetoothVisibility.h")
    Q_MOC_INCLUDE("guards/CaptureWatch.h")
    Q_MOC_INCLUDE("logos/LogoStore.h")
    Q_MOC_INCLUDE("navigation/Navigation.h")
    Q_MOC_INCLUDE("parental/ActivityManager.h")
    Q_MOC_INCLUDE("parental/BlockedPagesService.h")
    Q_MOC_INCLUDE("parental/ShieldService.h")
    Q_MOC_INCLUDE("lan/LANScanWatch.h")
    Q_MOC_INCLUDE("places/ClipboardWatch.h")
    Q_MOC_INCLUDE("places/ProfileManager.h")
    Q_MOC_INCLUDE("rules/RuleFiles.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_MOC_INCLUDE("settings/AppUpdater.h")
    Q_MOC_INCLUDE("settings/HelpIndex.h")
    Q_MOC_INCLUDE("intel/IntelService.h")

public:
    // What the model runs on besides its services; each outlives the model.
    struct Context {
        Scheduler& scheduler;
        AppActivity& activity;
        MenuTracking& menuTracking;
    };

    // Flush delays of the gathered flow events, while the application is active and not.
    static constexpr double activeFlushDelay = 0.5;
    static constexpr double backgroundFlushDelay = 5.0;
    // How long after the last flush of a burst of events the heap is trimmed: the events and
    // their copies are freed by then, and glibc would keep their pages.
    static constexpr double heapTrimDelay = 5.0;

    // Creates every service through `services`, in order, and wires them (no work starts).
    AppModel(AppServices& services, Context context, QObject* parent = nullptr);
    ~AppModel() override;

    // ---- Observable state ----
    const std::vector<tolva::Preference>& preferences() const { return preferences_; }
    void setPreferences(std::vector<tolva::Preference> preferences);

    // ---- Services made with the model ----
    Firewall& firewall() { return *firewall_; }
    Navigation& navigation() { return *navigation_; }
    ConnectionStore& connections() { return *connections_; }
    CaptureWatch& capture() { return *capture_; }
    ClipboardWatch& clipboard() { return *clipboard_; }
    RuleStore& rules() { return *rules_; }
    RuleFiles& ruleFiles() { return *ruleFiles_; }
    PromptQueue& prompts() { return *prompts_; }
    Autopilot& autopilot() { return *autopilot_; }
    AIEngine& ai() { return *ai_; }
    AgentWatch& agentWatch() { return *agentWatch_; }
    tolva::MMDBGeoResolver& geoResolver() { return *geoResolver_; }
    AppUpdater& appUpdater() { return *appUpdater_; }
    LogoStore& logos() { return *logos_; }
    ExtensionClient& extensionClient() { return *extensionClient_; }
    SystemExtensionActivator& activator() { return *activator_; }
    FilterPreferences& filterPreferences() { return *filterPreferences_; }
    MenuTracking& menuTracking() { return context_.menuTracking; }
    Scheduler& scheduler() { return context_.scheduler; }

    // ---- Services made on first use ----
    CommandCenter& commands();
    IntelService& intel();
    ShieldService& shields();
    BlockedPagesService& blockedPages();
    ProfileManager& profiles();
    BluetoothVisibility& bluetooth();
    LANScanWatch& lanScan();
    UserNotifications& notifications();
    ActivityManager& activity();
    GeoUpdater& geoUpdater();
    HelpIndex& help();

    // ---- The services as the views' properties ----
    Firewall* firewallObject() const { return firewall_.get(); }
    Navigation* navigationObject() const { return navigation_.get(); }
    Scheduler* schedulerObject() const { return &context_.scheduler; }
    AIEngine* aiObject() const { return ai_.get(); }
    ConnectionStore* connectionsObject() const { return connections_.get(); }
    RuleStore* rulesObject() const { return rules_.get(); }
    RuleFiles* ruleFilesObject() const { return ruleFiles_.get(); }
    LogoStore* logosObject() const { return logos_.get(); }
    Autopilot* autopilotObject() const { return autopilot_.get(); }
    AgentWatch* agentWatchObject() const { return agentWatch_.get(); }
    AppUpdater* updaterObject() const { return appUpdater_.get(); }
    // Made on first use, as their accessors above make them.
    IntelService* intelObject() { return &intel(); }
    AIEngine* aiObject() { return &ai(); }
    ProfileManager* profilesObject() { return &profiles(); }
    BluetoothVisibility* bluetoothObject() { return &bluetooth(); }
    CaptureWatch* captureObject() const { return capture_.get(); }
    ClipboardWatch* clipboardObject() const { return clipboard_.get(); }
    LANScanWatch* lanScanObject() { return &lanScan(); }
    ShieldService* shieldsObject() { return &shields(); }
    BlockedPagesService* blockedPagesObject() { return &blockedPages(); }
    ActivityManager* activityObject() { return &activity(); }
    CommandCenter* commandCenterObject() { return &commands(); }
    GeoUpdater* geoUpdaterObject() { return &geoUpdater(); }
    HelpIndex* helpObject() { return &help(); }
    QString cityDatabaseType() const;

    // ---- Start-up and loops ----
    // Starts every service and the periodic loops; only the first call does anything.
    Q_INVOKABLE void start();
    // Starts once `window` has drawn its first frame, or after `startWait` seconds should it not
    // draw: the services' start-up work and the helpers they run keep off the first frame.
    Q_INVOKABLE void startAfterFirstFrame(QQuickWindow* window);
    static constexpr double startWait = 3;
    bool started() const { return started_; }
    void applicationActiveChanged();

    // ---- The filter link ----
    void receiveEvents(std::vector<tolva::FlowEvent> events);
    void flushPendingEvents();
    // Flow events received from the filter since the model was made.
    std::uint64_t eventsReceived() const { return eventsReceived_; }
    // While a menu holds the flush, only this many of the newest events wait for it.
    static constexpr std::size_t heldEventLimit = 100'000;
    // The most events one piece of the flush hands on: a larger backlog goes in several pieces,
    // so the window draws and answers input between them.
    static constexpr std::size_t flushPieceSize = 5'000;
    // Events dropped, oldest first, because a menu held the flush while more than the limit came.
    std::uint64_t heldEventsDropped() const { return heldEventsDropped_; }
    void recordMinuteTraffic(tolva::Date minute, const AppMinute& counters);
    void recordMinuteHostTraffic(tolva::Date minute, const HostMinute& counters);
    void filterStateChanged(LinkState state);
    void filterRegistered();

    // ---- Settings, places and preferences ----
    // A new preference is first in the list; the assistant's memory keeps it for later runs.
    void addPreference(tolva::Preference preference);
    // Deletes the preference's rules (and tells the filter), then the preference.
    void deletePreference(const tolva::Preference& preference);
    QVariantList preferenceRows() const;
    // Deletes the preference with this id (and its rules); nothing when none has it.
    Q_INVOKABLE void deletePreferenceWithID(const QString& id);
    // Allows the local model server to fetch the assistant's model, then has it fetch it.
    Q_INVOKABLE void installOllamaRule();
    tolva::Rule ollamaAssistantRule(const tolva::AppIdentity& app, std::string note) const;
    // Each switch stores the application settings, then tells the one service that follows it.
    Q_INVOKABLE void setDownloadLogos(bool on);
    Q_INVOKABLE void setGeoUpdates(bool on);
    Q_INVOKABLE void setReverseLookups(bool on);
    Q_INVOKABLE void finishOnboarding();
    void setHome(tolva::GeoResult home);
    // A home place chosen in a view; an empty city or country is none.
    Q_INVOKABLE void setHome(double lat, double lon, const QString& city, const QString& country);
    // A place name is trimmed of spaces and tabs; an empty or taken name adds nothing.
    void addProfile(std::string_view name);
    Q_INVOKABLE void addProfile(const QString& name) { addProfile(name.toStdString()); }
    // Removing the active place leaves no place active and keeps the security mode.
    void removeProfile(const std::string& name);
    Q_INVOKABLE void removeProfile(const QString& name) { removeProfile(name.toStdString()); }
    // Both change nothing for a name no place has. A level for the active place takes effect
    // at once; clearing it keeps the mode in force.
    void setProfileNetworks(std::vector<std::string> ssids, const std::string& name);
    // The same for a view, which holds its names as Qt strings.
    Q_INVOKABLE void setProfileNetworkNames(const QStringList& ssids, const QString& name);
    void setProfileLevel(std::optional<tolva::SecurityLevel> level, const std::string& name);
    // `level` is a mode's position in their declared order; -1 is none.
    Q_INVOKABLE void setProfileLevel(int level, const QString& name);

Q_SIGNALS:
    void preferencesChanged();

private:
    void wireServices();
    void geoDatabasesSwapped();
    void loadAssistantMemory();
    void startLoops();
    void startLANScan();
    // Runs the flush of the gathered events after `delay` seconds.
    void scheduleFlush(double delay);

    AppServices& services_;
    Context context_;

    std::vector<tolva::Preference> preferences_;

    std::unique_ptr<ClipboardWatch> clipboard_;
    std::unique_ptr<PromptQueue> prompts_;
    std::unique_ptr<AIEngine> ai_;
    std::unique_ptr<AppUpdater> appUpdater_;
    std::unique_ptr<LogoStore> logos_;
    std::unique_ptr<ExtensionClient> extensionClient_;
    std::unique_ptr<SystemExtensionActivator> activator_;
    std::unique_ptr<FilterPreferences> filterPreferences_;
    std::unique_ptr<RuleStore> rules_;
    std::unique_ptr<tolva::MMDBGeoResolver> geoResolver_;
    std::unique_ptr<ConnectionStore> connections_;
    std::unique_ptr<CaptureWatch> capture_;
    std::unique_ptr<HabitMemory> habitMemory_;
    std::unique_ptr<Autopilot> autopilot_;
    std::unique_ptr<AgentWatch> agentWatch_;
    std::unique_ptr<RuleFiles> ruleFiles_;
    std::unique_ptr<Navigation> navigation_;
    std::unique_ptr<Firewall> firewall_;

    std::unique_ptr<CommandCenter> commands_;
    std::unique_ptr<IntelService> intel_;
    std::unique_ptr<ShieldService> shields_;
    std::unique_ptr<BlockedPagesService> blockedPages_;
    std::unique_ptr<ProfileManager> profiles_;
    std::unique_ptr<BluetoothVisibility> bluetooth_;
    std::unique_ptr<LANScanWatch> lanScan_;
    std::unique_ptr<ActivityManager> activity_;
    std::unique_ptr<GeoUpdater> geoUpdater_;

    std::unique_ptr<UserNotifications> notifications_;
    std::unique_ptr<HelpIndex> helpIndex_;

    bool started_ = false;
    std::unique_ptr<EventBacklog> pendingEvents_;
    bool flushScheduled_ = false;
    std::unique_ptr<HeapTrim> heapTrim_;
    std::uint64_t eventsReceived_ = 0;
    std::uint64_t heldEventsDropped_ = 0;
    std::vector<std::shared_ptr<PeriodicLoop>> loops_;
};

}  // namespace sentora
