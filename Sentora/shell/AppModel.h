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

#include "connections/TrafficCounters.h"
#include "foundation/Date.h"
#include "geo/GeoResult.h"
#include "link/LinkState.h"
#include "link/SystemExtensionActivator.h"
#include "memory/Preference.h"
#include "rules/AppSettings.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"
#include "settings/HelpRequest.h"
#include "shell/Check.h"
#include "shell/Page.h"
#include "shell/TrafficFigures.h"

namespace tolva {
class MMDBGeoResolver;
enum class ProtectionStatus;
struct SecurityScore;
namespace MenuBarSummary {
class Status;
}
struct FlowEvent;
struct PromptRequest;
}  // namespace tolva

namespace sentora {

class AIEngine;
class ActivityManager;
class AgentWatch;
class AppActivity;
class AppServices;
class AppUpdater;
class Autopilot;
class BlockedPagesService;
class CaptureWatch;
class ClipboardWatch;
class CommandCenter;
class ConnectionStore;
class EventBacklog;
class HeapTrim;
class ExtensionClient;
class FilterPreferences;
class GeoUpdater;
class HabitMemory;
class HelpIndex;
class IntelService;
class LANScanWatch;
class LogoStore;
class MenuTracking;
class PeriodicLoop;
class ProfileManager;
class PromptQueue;
class RuleFiles;
class RuleStore;
class Scheduler;
class ShieldService;
class UserNotifications;

// The application's hub, on the GUI thread: it owns every long-lived service, creates them in a
// fixed order, wires the filter link and the activator, starts everything once, runs the
// periodic loops and hands the filter's events on. Views read its properties and call its
// operations; they never write its state. Every setter is silent when the value is equal.
class AppModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its one model.")
    Q_PROPERTY(sentora::Check extensionCheck READ extensionCheck NOTIFY extensionCheckChanged)
    Q_PROPERTY(sentora::Check filterCheck READ filterCheck NOTIFY filterCheckChanged)
    Q_PROPERTY(bool linkConnected READ linkConnected NOTIFY extensionStateChanged)
    Q_PROPERTY(bool linkHealthy READ linkHealthy NOTIFY extensionStateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString alert READ alertText NOTIFY alertChanged)
    Q_PROPERTY(sentora::LogoStore* logos READ logosObject CONSTANT)
    Q_MOC_INCLUDE("logos/LogoStore.h")
    Q_PROPERTY(QString helpHighlight READ helpHighlightText NOTIFY helpHighlightChanged)
    Q_PROPERTY(QObject* ruleFiles READ ruleFilesObject CONSTANT)
    Q_PROPERTY(bool firewallEnabled READ firewallEnabled NOTIFY settingsChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY settingsChanged)
    // The raw name of the security mode in force, for the mode's backdrop.
    Q_PROPERTY(QString securityLevel READ securityLevelName NOTIFY settingsChanged)
    Q_PROPERTY(QString mascot READ mascotName NOTIFY protectionChanged)
    Q_PROPERTY(QString statusMascot READ statusMascotName NOTIFY protectionChanged)
    Q_PROPERTY(QString protectionStatus READ protectionStatusName NOTIFY protectionChanged)
    Q_PROPERTY(int securityScore READ securityScoreValue NOTIFY protectionChanged)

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
    const Check& extensionCheck() const { return extensionCheck_; }
    void setExtensionCheck(Check check);
    const Check& filterCheck() const { return filterCheck_; }
    void setFilterCheck(Check check);
    LinkState extensionState() const { return extensionState_; }
    void setExtensionState(LinkState state);
    bool linkConnected() const { return extensionState_.connected; }
    bool linkHealthy() const { return extensionState_.healthy; }
    bool busy() const { return busy_; }
    void setBusy(bool busy);
    const std::optional<std::string>& alert() const { return alert_; }
    QString alertText() const;
    void setAlert(std::optional<std::string> alert);
    const std::optional<HelpRequest>& helpRequest() const { return helpRequest_; }
    void setHelpRequest(std::optional<HelpRequest> request);
    const std::optional<PageRequest>& pageRequest() const { return pageRequest_; }
    void setPageRequest(std::optional<PageRequest> request);
    const std::optional<std::string>& helpHighlight() const { return helpHighlight_; }
    QString helpHighlightText() const;
    void setHelpHighlight(std::optional<std::string> highlight);
    const std::vector<tolva::Preference>& preferences() const { return preferences_; }
    void setPreferences(std::vector<tolva::Preference> preferences);

    // ---- Services made with the model ----
    ConnectionStore& connections() { return *connections_; }
    CaptureWatch& capture() { return *capture_; }
    ClipboardWatch& clipboard() { return *clipboard_; }
    RuleStore& rules() { return *rules_; }
    RuleFiles& ruleFiles() { return *ruleFiles_; }
    QObject* ruleFilesObject() const;
    PromptQueue& prompts() { return *prompts_; }
    Autopilot& autopilot() { return *autopilot_; }
    AIEngine& ai() { return *ai_; }
    AgentWatch& agentWatch() { return *agentWatch_; }
    tolva::MMDBGeoResolver& geoResolver() { return *geoResolver_; }
    AppUpdater& appUpdater() { return *appUpdater_; }
    LogoStore& logos() { return *logos_; }
    LogoStore* logosObject() const { return logos_.get(); }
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
    LANScanWatch& lanScan();
    ActivityManager& activity();
    GeoUpdater& geoUpdater();

    // ---- Start-up and loops ----
    // Starts every service and the periodic loops; only the first call does anything.
    Q_INVOKABLE void start();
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
    void activatorStateChanged(const SystemExtensionActivator::State& state);

    // ---- Status (derived: `protectionChanged` follows every input) ----
    bool firewallEnabled() const;
    bool killSwitch() const;
    QString securityLevelName() const;
    // The name of the mascot picture for the current mode.
    std::string mascot() const;
    // The dashboard's mascot, which also shows whether the firewall is on.
    std::string statusMascot() const;
    tolva::MenuBarSummary::Status menuBarStatus() const;
    tolva::SecurityScore securityScore() const;
    tolva::ProtectionStatus protectionStatus() const;
    QString mascotName() const { return QString::fromStdString(mascot()); }
    QString statusMascotName() const { return QString::fromStdString(statusMascot()); }
    QString protectionStatusName() const;
    int securityScoreValue() const;

    // ---- Traffic figures ----
    // Bytes by weekday and hour over the last seven days; zeros without a database.
    TrafficFigures::WeekGrid weekActivityGrid() const;
    // The figures of the day that holds `day`, up to `day`.
    tolva::DailyStats dailyStats(tolva::Date day) const;

    // ---- The content filter ----
    using Done = std::function<void()>;
    // How long the filter has to register after it was turned on before it is restarted once.
    static constexpr double filterWatchdogDelay = 10;

    // Turns the content filter on and sets the filter check; when that worked, restarts the
    // filter once (in this run of the application) if it has not registered 10 s later.
    // `done` runs when all of that is over.
    Q_INVOKABLE void enableFilter() { enableFilter(Done()); }
    void enableFilter(Done done);
    // Reads whether the content filter is on into the filter check.
    void checkFilter(Done done = {});
    // Asks the activator about the filter service when the installed program runs, then reads
    // the content filter when the service is known to be active.
    Q_INVOKABLE void refreshChecks() { refreshChecks(Done()); }
    void refreshChecks(Done done);
    bool filterRestarted() const { return filterRestarted_; }

    // ---- Firewall, kill switch, blocked addresses ----
    // Switches filtering on or off, stores and sends it, and turns the content filter on when
    // its check is not ok. A call while one is under way (busy) is dropped.
    Q_INVOKABLE void setFirewallEnabled(bool on);
    // Refused with an alert when asked to cut the internet with the firewall off.
    Q_INVOKABLE void setKillSwitch(bool on);
    // Removes the first occurrence of `entry` from the IP blocklist, or appends it.
    void toggleBlockedIP(const std::string& entry);
    Q_INVOKABLE void toggleBlockedIP(const QString& entry) { toggleBlockedIP(entry.toStdString()); }

    // ---- Settings, places and preferences ----
    // A new preference is first in the list; the assistant's memory keeps it for later runs.
    void addPreference(tolva::Preference preference);
    // Deletes the preference's rules (and tells the filter), then the preference.
    void deletePreference(const tolva::Preference& preference);
    // Allows the local model server to fetch the assistant's model, then has it fetch it.
    Q_INVOKABLE void installOllamaRule();
    tolva::Rule ollamaAssistantRule(const tolva::AppIdentity& app, std::string note) const;
    // Each switch stores the application settings, then tells the one service that follows it.
    Q_INVOKABLE void setDownloadLogos(bool on);
    Q_INVOKABLE void setGeoUpdates(bool on);
    Q_INVOKABLE void setReverseLookups(bool on);
    Q_INVOKABLE void finishOnboarding();
    void setHome(tolva::GeoResult home);
    // A place name is trimmed of spaces and tabs; an empty or taken name adds nothing.
    void addProfile(std::string_view name);
    Q_INVOKABLE void addProfile(const QString& name) { addProfile(name.toStdString()); }
    // Removing the active place leaves no place active and keeps the security mode.
    void removeProfile(const std::string& name);
    Q_INVOKABLE void removeProfile(const QString& name) { removeProfile(name.toStdString()); }
    // Both change nothing for a name no place has. A level for the active place takes effect
    // at once; clearing it keeps the mode in force.
    void setProfileNetworks(std::vector<std::string> ssids, const std::string& name);
    void setProfileLevel(std::optional<tolva::SecurityLevel> level, const std::string& name);

Q_SIGNALS:
    void extensionCheckChanged();
    void filterCheckChanged();
    void extensionStateChanged();
    void busyChanged();
    void alertChanged();
    void helpRequestChanged();
    void pageRequestChanged();
    void helpHighlightChanged();
    void preferencesChanged();
    // The filter's or the application's settings record changed.
    void settingsChanged();
    // Something the mascot, the score or the protection status is made from changed.
    void protectionChanged();
    // The update checker's status changed; every view that shows it follows this.
    void updateStatusChanged();

private:
    void wireServices();
    void filterWatchdog(Done done);
    void wireProtectionInputs();
    bool prerequisitesOk() const;
    // The two ways a settings record is changed: assigned (observers hear of a real change
    // only), stored when the database is open, and for the filter's record sent to the filter.
    // A failed store is ignored: the record in memory is the new one.
    void commitAppSettings(const std::function<void(AppSettings&)>& change);
    void commitFilterSettings(const std::function<void(tolva::FilterSettings&)>& change);
    void geoDatabasesSwapped();
    void loadAssistantMemory();
    void startLoops();
    void startLANScan();
    // Runs the flush of the gathered events after `delay` seconds.
    void scheduleFlush(double delay);

    AppServices& services_;
    Context context_;

    Check extensionCheck_;
    Check filterCheck_;
    LinkState extensionState_;
    bool busy_ = false;
    std::optional<std::string> alert_;
    std::optional<HelpRequest> helpRequest_;
    std::optional<PageRequest> pageRequest_;
    std::optional<std::string> helpHighlight_;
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

    std::unique_ptr<CommandCenter> commands_;
    std::unique_ptr<IntelService> intel_;
    std::unique_ptr<ShieldService> shields_;
    std::unique_ptr<BlockedPagesService> blockedPages_;
    std::unique_ptr<ProfileManager> profiles_;
    std::unique_ptr<LANScanWatch> lanScan_;
    std::unique_ptr<ActivityManager> activity_;
    std::unique_ptr<GeoUpdater> geoUpdater_;

    std::unique_ptr<UserNotifications> notifications_;
    std::unique_ptr<HelpIndex> helpIndex_;

    bool started_ = false;
    bool filterRestarted_ = false;
    std::unique_ptr<EventBacklog> pendingEvents_;
    bool flushScheduled_ = false;
    std::unique_ptr<HeapTrim> heapTrim_;
    std::uint64_t eventsReceived_ = 0;
    std::uint64_t heldEventsDropped_ = 0;
    std::vector<std::shared_ptr<PeriodicLoop>> loops_;
};

}  // namespace sentora
