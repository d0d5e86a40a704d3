/*
 * Keeps the state of protection and carries out its switches. The activator's reports set the
 * extension check; once the service is activated, the link is connected and the filter enabled,
 * and a watchdog restarts a filter that stays silent. The settings live in the rule store and are
 * edited there; changes to them, to the checks, the link, the totals and the assistant all end in
 * protectionChanged, after which status, score and mascot are computed anew by their getters.
 * Answers come back asynchronously and may arrive after this object is gone, so their callbacks
 * hold a weak pointer and then do nothing, not even call `done`.
 */
#include "firewall/Firewall.h"

#include <spdlog/spdlog.h>
#include <QPointer>

#include <algorithm>

#include "Log.h"
#include "assistant/AIEngine.h"
#include "connections/ConnectionStore.h"
#include "firewall/AttributionNotice.h"
#include "firewall/ProtectionSummary.h"
#include "foundation/AssignIfChanged.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "link/ExtensionClient.h"
#include "link/FilterPreferences.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "score/SecurityScore.h"
#include "wording/MenuBarSummary.h"
#include "wording/ProtectionStatus.h"

namespace sentora {
namespace {

using tolva::assignIfChanged;

auto log() { return tolva::platform::logger("app"); }

// An empty Done is allowed: a caller that does not wait for the end passes none.
void finish(Firewall::Done& done) {
    if (done) done();
}

// The length is passed along because a string view need not end in a zero byte.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

}  // namespace

Firewall::Firewall(Services services, QObject* parent) : QObject(parent), services_(services) {
    QPointer<Firewall> weak(this);
    services_.activator.onChange = [weak](const SystemExtensionActivator::State& state) {
        if (weak) weak->activatorStateChanged(state);
    };
    // Whoever changes the settings records (the model, the pickers, a place switch), the store
    // tells.
    connect(&services_.rules, &RuleStore::filterSettingsChanged, this, &Firewall::settingsChanged);
    connect(&services_.rules, &RuleStore::appSettingsChanged, this, &Firewall::settingsChanged);
    // Each narrower signal also raises protectionChanged, so a view of the status or the score
    // needs to listen to that one alone.
    for (auto input : {&Firewall::extensionCheckChanged, &Firewall::filterCheckChanged, &Firewall::settingsChanged,
                       &Firewall::extensionStateChanged}) {
        connect(this, input, this, &Firewall::protectionChanged);
    }
    // The store's totals are derived from its destinations.
    connect(&services_.connections, &ConnectionStore::hostsChanged, this, &Firewall::protectionChanged);
    // Whether the assistant is ready is one of the inputs of securityScore().
    services_.ai.onReadyChanged = [weak] {
        if (weak) Q_EMIT weak->protectionChanged();
    };
}

Firewall::~Firewall() {
    // These hooks are not Qt connections, which would end with the object, so they are taken out
    // by hand.
    services_.activator.onChange = nullptr;
    services_.ai.onReadyChanged = nullptr;
}

// ---- The checks and the link ----

void Firewall::setExtensionCheck(Check check) {
    // Sends the signal only if the case or the text differs, so reporting the same state again
    // stays silent.
    if (assignIfChanged(extensionCheck_, std::move(check))) Q_EMIT extensionCheckChanged();
}

void Firewall::setFilterCheck(Check check) {
    if (assignIfChanged(filterCheck_, std::move(check))) Q_EMIT filterCheckChanged();
}

bool Firewall::prerequisitesOk() const {
    return extensionCheck_.kind() == Check::Kind::ok && filterCheck_.kind() == Check::Kind::ok;
}

void Firewall::setExtensionState(LinkState state) {
    // Goes from false to true and is not set back here, so a link that was lost can be told from
    // one that has never been up.
    linkWasUp_ = linkWasUp_ || state.connected;
    // What the filter reported counts only while it is connected, so losing the link also clears
    // the attribution notice. This comes before the signal below, whose listeners then already
    // find the status empty.
    if (!state.connected) setFilterStatus({});
    if (assignIfChanged(extensionState_, state)) Q_EMIT extensionStateChanged();
}

void Firewall::setFilterStatus(tolva::FilterStatus status) {
    if (assignIfChanged(filterStatus_, std::move(status))) Q_EMIT filterStatusChanged();
}

QString Firewall::attributionTitle() const {
    const auto texts = AttributionNotice::texts(filterStatus_.attributionGaps);
    return texts ? QString::fromStdString(texts->title) : QString();
}

QString Firewall::attributionDetail() const {
    const auto texts = AttributionNotice::texts(filterStatus_.attributionGaps);
    return texts ? QString::fromStdString(texts->detail) : QString();
}

void Firewall::setBusy(bool busy) {
    if (assignIfChanged(busy_, busy)) Q_EMIT busyChanged();
}

void Firewall::activatorStateChanged(const SystemExtensionActivator::State& state) {
    using Kind = SystemExtensionActivator::State::Kind;
    switch (state.kind) {
        case Kind::unknown:
        // While an activation runs, the earlier answer no longer holds: even a check that was ok
        // goes back to unknown.
        case Kind::activating: setExtensionCheck(Check::unknown()); break;
        case Kind::needsUserApproval:
            setExtensionCheck(Check::needsAction(tolva::localized(
                "Allow the Sentora filter service when your desktop asks for your password, then try again.")));
            break;
        case Kind::activated: {
            setExtensionCheck(Check::ok());
            // The link is connected before the filter is enabled, because the watchdog that
            // follows enabling judges the filter by whether the link is up.
            services_.link.connect();
            QPointer<Firewall> weak(this);
            // Enabling goes through the scheduler, not straight from the activator's callback, and
            // this object may be gone by the time it runs.
            services_.scheduler.after(0, [weak] {
                if (weak) weak->enableFilter();
            });
            break;
        }
        case Kind::failed: setExtensionCheck(Check::failed(state.failure)); break;
    }
}

// ---- Status ----

bool Firewall::firewallEnabled() const { return services_.rules.appSettings().firewallEnabled; }

bool Firewall::killSwitch() const { return services_.rules.filterSettings().killSwitch; }

QString Firewall::securityLevelName() const {
    return text(tolva::rawValue(services_.rules.filterSettings().securityLevel));
}

std::string Firewall::mascot() const {
    return ProtectionSummary::mascot(services_.rules.filterSettings(), services_.rules.appSettings());
}

std::string Firewall::statusMascot() const {
    return ProtectionSummary::statusMascot(services_.rules.filterSettings(), services_.rules.appSettings());
}

tolva::MenuBarSummary::Status Firewall::menuBarStatus() const {
    const auto& filter = services_.rules.filterSettings();
    const bool enabled = services_.rules.appSettings().firewallEnabled;
    // Settings alone would say "Protected" while no filter applies them: the tray and its panel
    // tell what the main window's status tells.
    if (enabled && (!prerequisitesOk() || filterStopped())) return tolva::MenuBarSummary::Status::notRunning();
    return tolva::MenuBarSummary::status(enabled, filter.killSwitch, filter.securityLevel,
                                         services_.connections.totals().threatsBlocked);
}

tolva::SecurityScore Firewall::securityScore() const {
    return tolva::SecurityScore::compute(ProtectionSummary::scoreInputs(
        prerequisitesOk(), services_.rules.filterSettings(), services_.rules.appSettings(),
        services_.connections.totals(), services_.ai.isReady()));
}

tolva::ProtectionStatus Firewall::protectionStatus() const {
    return tolva::protectionStatus(prerequisitesOk(), services_.rules.appSettings().firewallEnabled,
                                   static_cast<int>(securityScore().value), filterStopped());
}

QString Firewall::protectionStatusName() const { return text(tolva::rawValue(protectionStatus())); }

int Firewall::securityScoreValue() const { return static_cast<int>(securityScore().value); }

// ---- The content filter ----

void Firewall::activate() { services_.activator.activate(); }

// Turns the content filter on and sets its check by the answer. On failure `done` runs at once; on
// success it is passed to the watchdog, so the caller also waits for the watchdog's delay.
void Firewall::enableFilter(Done done) {
    QPointer<Firewall> weak(this);
    services_.filterPreferences.enableFilter(
        [weak, done = std::move(done)](std::expected<void, std::string> enabled) mutable {
            if (!weak) return;
            if (!enabled) {
                weak->setFilterCheck(Check::failed(enabled.error()));
                log()->error("enable filter: {}", enabled.error());
                return finish(done);
            }
            weak->setFilterCheck(Check::ok());
            log()->info("content filter enabled");
            weak->filterWatchdog(std::move(done));
        });
}

// Gives a filter that was just enabled some time to connect, then restarts its configuration if
// the link is still down. `done` runs once the outcome is known.
void Firewall::filterWatchdog(Done done) {
    // After one restart there is nothing left to try, so waiting would only hold up the caller.
    if (filterRestarted_) return finish(done);
    QPointer<Firewall> weak(this);
    services_.scheduler.after(filterWatchdogDelay, [weak, done = std::move(done)]() mutable {
        if (!weak) return;
        // Two enables may overlap: the flag is read again after the wait, so one restart at most.
        if (weak->extensionState_.connected || weak->filterRestarted_) return finish(done);
        // Set before the restart is asked for, not when it answers: a second watchdog waking in
        // between must already see it. A failed restart leaves it set too.
        weak->filterRestarted_ = true;
        log()->info("filter silent 10 s after enabling: restarting its configuration");
        weak->services_.filterPreferences.restartFilter(
            [weak, done = std::move(done)](std::expected<void, std::string> restarted) mutable {
                if (!weak) return;
                if (!restarted) {
                    log()->error("restart filter: {}", restarted.error());
                    // Nothing tries again: the check must not keep saying the filter is on.
                    weak->setFilterCheck(Check::failed(restarted.error()));
                }
                finish(done);
            });
    });
}

// Asks whether the filter is on and changes nothing in it. An error becomes failed, on becomes ok,
// and off becomes something for the user to do.
void Firewall::checkFilter(Done done) {
    QPointer<Firewall> weak(this);
    services_.filterPreferences.isFilterEnabled(
        [weak, done = std::move(done)](std::expected<bool, std::string> on) mutable {
            if (!weak) return;
            // A filter service that cannot be reached is a failure with its reason, not "off":
            // the set-up guide checks every second, and "off" would wipe the reason a failed
            // Turn On just showed.
            if (!on) {
                weak->setFilterCheck(Check::failed(on.error()));
            } else {
                weak->setFilterCheck(*on ? Check::ok()
                                         : Check::needsAction(tolva::localized("Turn on the Sentora content filter.")));
            }
            finish(done);
        });
}

void Firewall::refreshChecks(Done done) {
    // The answer comes later through the activator; this call reads the check as it stands.
    if (services_.runsInstalled && extensionCheck_.kind() != Check::Kind::ok) services_.activator.refreshStatus();
    // Unless the extension check is ok the filter is not asked: its check keeps the last value and
    // `done` runs right away.
    if (extensionCheck_.kind() == Check::Kind::ok) return checkFilter(std::move(done));
    finish(done);
}

// ---- Firewall, kill switch, blocked addresses ----

void Firewall::setFirewallEnabled(bool on) {
    // A switch under way (it may be waiting for the watchdog) drops this one.
    if (busy_) return;
    // Set before the edits, since these can raise signals at once, and whoever reacts should find
    // the switch already under way.
    setBusy(true);
    services_.rules.editAppSettings([on](AppSettings& settings) { settings.firewallEnabled = on; });
    // Turning off also clears the kill switch, so it does not come back by itself the next time
    // the firewall is turned on. Turning on leaves it as it is.
    services_.rules.editFilterSettings([on](tolva::FilterSettings& settings) {
        settings.enforcing = on;
        if (!on) settings.killSwitch = false;
    });
    // With the filter check ok, the edited settings are enough and busy ends here. Otherwise it
    // lasts until enableFilter() is done, the watchdog's wait included.
    if (filterCheck_.kind() == Check::Kind::ok) return setBusy(false);
    QPointer<Firewall> weak(this);
    enableFilter([weak] {
        if (weak) weak->setBusy(false);
    });
}

void Firewall::setKillSwitch(bool on) {
    // Only turning on is refused; turning off passes whatever the firewall's state, so a kill
    // switch that is set can be cleared.
    if (on && !services_.rules.appSettings().firewallEnabled) {
        services_.navigation.setAlert(tolva::localized("Turn the firewall on first."));
        return;
    }
    services_.rules.editFilterSettings([on](tolva::FilterSettings& settings) { settings.killSwitch = on; });
}

// Removes the entry if the list has it and appends it otherwise, so calling twice with a new entry
// leaves the list as it was. Entries are compared as plain text: two spellings of one address are
// two entries.
void Firewall::toggleBlockedIP(const std::string& entry) {
    services_.rules.editFilterSettings([&entry](tolva::FilterSettings& settings) {
        auto& list = settings.ipBlocklist;
        if (auto found = std::ranges::find(list, entry); found != list.end()) {
            list.erase(found);
        } else {
            list.push_back(entry);
        }
    });
}

}  // namespace sentora
