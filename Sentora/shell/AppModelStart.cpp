// The one-time start-up of the model and its periodic loops.

#include <QPointer>

#include "Log.h"
#include "assistant/AIEngine.h"
#include "assistant/HabitMemory.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "globe/GeoUpdater.h"
#include "guards/BluetoothVisibility.h"
#include "guards/CaptureWatch.h"
#include "intel/IntelService.h"
#include "lan/LANScanWatch.h"
#include "link/SystemExtensionActivator.h"
#include "menubar/MenuTracking.h"
#include "parental/ActivityManager.h"
#include "parental/BlockedPagesService.h"
#include "parental/ShieldService.h"
#include "places/ClipboardWatch.h"
#include "places/ProfileManager.h"
#include "rules/RuleStore.h"
#include "scheduling/PeriodicLoop.h"
#include "scheduling/Scheduler.h"
#include "settings/AppUpdater.h"
#include "settings/HelpIndex.h"
#include "shell/AfterFrame.h"
#include "shell/AppActivity.h"
#include "shell/AppModel.h"
#include "shell/AppServices.h"
#include "system/UserNotifications.h"

#include <spdlog/spdlog.h>

namespace sentora {
namespace {

// The loops' timing, in seconds.
constexpr double connectionTickPeriod = 1;
constexpr double compactionPeriod = 3600;
constexpr double updateCheckFirstDelay = 30;
constexpr double updateCheckPeriod = 3600;
constexpr double geoCheckFirstDelay = 60;
// Shorter than the interval below, so a due check waits about six hours at most while the loop
// runs: a tick that finds the last check 20 hours old passes, and the next, at 26 hours, checks.
constexpr double geoCheckPeriod = 21'600;
constexpr double ruleUsagePeriod = 15;
// A location-database check is due a day after the last one.
constexpr double geoCheckInterval = 86'400;

}  // namespace

// Runs once: the flag is set before any work, so a second call, such as the later of the two that
// startAfterFirstFrame() arranges, returns at once. The callbacks left behind hold the model
// through a QPointer, which turns null when the model is destroyed, so a late one does nothing.
void AppModel::start() {
    if (started_) return;
    started_ = true;
    QPointer<AppModel> weak(this);
    auto& scheduler = context_.scheduler;

    // No earlier release on this system left a service of its own behind: the start has none to
    // remove.
    activator_->activate();
    scheduler.after(0, [weak] {
        if (weak) weak->firewall().checkFilter();
    });
    scheduler.after(0, [weak] {
        if (!weak) return;
        if (auto database = weak->rules().db()) {
            const auto now = weak->context_.scheduler.now();
            // Each prune runs whatever the other did; a failure is tried again at the next start.
            (void)database->pruneFlowLog(now);
            (void)database->pruneHostTraffic(now);
        }
    });
    profiles().start();
    bluetooth().start();
    startLANScan();
    activity().resume();
    if (!ai_->isTranslated()) {
        scheduler.after(0, [weak] {
            if (weak) weak->ai().refreshStatus();
        });
    }
    loadAssistantMemory();
    intel().start();
    shields().start();
    // Started only when there are pages to block; the browsers' state is refreshed either way.
    if (blockedPages().hasPages()) blockedPages().start();
    scheduler.after(0, [weak] {
        if (weak) weak->blockedPages().refreshBrowserState([] {});
    });
    help().warmUp();
    if (!capture_->isStarted()) capture_->start();
    clipboard_->start();

    // Both minute hooks are in place before startLoops() sets the one-second ticks going.
    connections_->onMinute = [weak](tolva::Date minute, const ConnectionStore::AppMinute& counters) {
        if (weak) weak->recordMinuteTraffic(minute, counters);
    };
    connections_->onMinuteHosts = [weak](tolva::Date minute, const ConnectionStore::HostMinute& counters) {
        if (weak) weak->recordMinuteHostTraffic(minute, counters);
    };
    context_.activity.setOnChange([weak] {
        if (weak) weak->applicationActiveChanged();
    });
    // The hook above is for later changes; this call applies the state the application is in
    // already.
    applicationActiveChanged();
    startLoops();
}

// Hands the same start to the window's next frame and to a timer of `startWait`, so a frame that
// never comes cannot hold the start back. Whichever comes first starts the model, and the other
// finds `started_` set. With no window to wait for, the start is immediate.
void AppModel::startAfterFirstFrame(QQuickWindow* window) {
    if (started_) return;
    if (!window) return start();
    QPointer<AppModel> weak(this);
    const auto startNow = [weak] {
        if (weak) weak->start();
    };
    afterNextFrame(*window, *this, startNow);
    context_.scheduler.after(startWait, startNow);
}

// A running scan returns early, so permission to notify is not asked for again. The scan does not
// wait for the answer, and an error there is only logged.
void AppModel::startLANScan() {
    auto& scan = lanScan();
    if (scan.isRunning()) return;
    notifications().requestAuthorization([](std::optional<std::string> error) {
        if (error) tolva::platform::logger("lan-scan")->error("notification authorization: {}", *error);
    });
    scan.start();
}

// Works as a chain of callbacks: open the memory, refresh its statistics, read all preferences,
// then set them on the model. Without a memory the opening is skipped, but the statistics are
// still refreshed and the preferences set to an empty list. Each step asks the autopilot for the
// memory anew instead of keeping the raw pointer across callbacks.
void AppModel::loadAssistantMemory() {
    QPointer<AppModel> weak(this);
    auto publish = [weak] {
        if (!weak) return;
        auto* memory = weak->autopilot().memory();
        if (!memory) {
            weak->setPreferences({});
            return;
        }
        memory->allPreferences([weak](std::vector<tolva::Preference> preferences) {
            if (weak) weak->setPreferences(std::move(preferences));
        });
    };
    auto refreshStats = [weak, publish] {
        if (weak) weak->autopilot().refreshMemoryStats(publish);
    };
    context_.scheduler.after(0, [weak, refreshStats] {
        if (!weak) return;
        if (auto* memory = weak->autopilot().memory()) {
            memory->open(weak->rules().appSettings().aiEnabled, refreshStats);
        } else {
            refreshStats();
        }
    });
}

void AppModel::applicationActiveChanged() {
    const bool active = context_.activity.isActive();
    // Read before it is overwritten: the held rates are flushed only on the step from not live to
    // live. A repeated call while active finds `wasLive` true and flushes nothing.
    const bool wasLive = connections_->publishLive();
    connections_->setPublishLive(active);
    if (active && !wasLive) connections_->flushPendingRates();
}

// The loops are kept in `loops_`. Those whose body takes a Done finish a tick by calling it, so
// each early return calls it too, even when the model is gone; a check that does run takes it
// along and finishes the tick itself.
void AppModel::startLoops() {
    auto& scheduler = context_.scheduler;
    QPointer<AppModel> weak(this);

    // A tick that falls while a menu is open is dropped, not held.
    loops_.push_back(PeriodicLoop::start(scheduler, connectionTickPeriod, connectionTickPeriod, [weak] {
        if (weak && !weak->menuTracking().isHolding()) weak->connections().tickSecond(weak->context_.scheduler.now());
    }));
    // With no first delay, traffic is compacted at the start and then hourly.
    loops_.push_back(PeriodicLoop::start(scheduler, 0, compactionPeriod, [weak] {
        if (!weak) return;
        if (auto database = weak->rules().db()) (void)database->compactTraffic(weak->context_.scheduler.now());
    }));
    loops_.push_back(
        PeriodicLoop::start(scheduler, updateCheckFirstDelay, updateCheckPeriod, [weak](PeriodicLoop::Done done) {
            if (!weak) return done();
            auto& updater = weak->appUpdater();
            // The hourly tick only asks; the updater's mode and its last check decide whether this
            // one goes on to a check.
            if (!tolva::UpdateCheck::isDue(updater.mode(), updater.lastCheck(), weak->context_.scheduler.now())) {
                return done();
            }
            updater.check(std::move(done));
        }));
    loops_.push_back(
        PeriodicLoop::start(scheduler, geoCheckFirstDelay, geoCheckPeriod, [weak](PeriodicLoop::Done done) {
            if (!weak || !weak->rules().appSettings().geoUpdates) return done();
            auto& updater = weak->geoUpdater();
            // With no last check on record the test below is skipped and a check runs at this
            // tick.
            const auto last = updater.lastCheck();
            // A last check in the future never makes one due.
            if (last && weak->context_.scheduler.now().secondsSince(*last) < geoCheckInterval) return done();
            updater.check(std::move(done));
        }));
    // The database handle is taken once, as the loop starts.
    loops_.push_back(PeriodicLoop::start(scheduler, ruleUsagePeriod, ruleUsagePeriod, [weak, database = rules_->db()] {
        if (!weak) return;
        // A reference to the store's own tallies, so the clear() below empties them there. Each
        // tick thus records only the uses since the one before; left in place, the same uses would
        // be recorded again 15 seconds later.
        auto& pending = weak->rules().pendingUsage();
        if (pending.empty()) return;
        if (database) (void)database->recordRuleUsage(pending);
        pending.clear();
    }));
}

}  // namespace sentora
