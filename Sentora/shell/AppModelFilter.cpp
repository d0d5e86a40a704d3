// Turning the content filter on, checking it and watching that it comes up; the firewall, the
// kill switch and the user's blocked addresses.

#include <spdlog/spdlog.h>
#include <QPointer>

#include <algorithm>

#include "Log.h"
#include "foundation/Localization.h"
#include "link/FilterPreferences.h"
#include "link/SystemExtensionActivator.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "shell/AppModel.h"
#include "shell/AppServices.h"

namespace sentora {
namespace {

auto log() { return tolva::platform::logger("app"); }

void finish(AppModel::Done& done) {
    if (done) done();
}

}  // namespace

void AppModel::enableFilter(Done done) {
    QPointer<AppModel> weak(this);
    filterPreferences_->enableFilter([weak, done = std::move(done)](std::expected<void, std::string> enabled) mutable {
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

void AppModel::filterWatchdog(Done done) {
    if (filterRestarted_) return finish(done);
    QPointer<AppModel> weak(this);
    context_.scheduler.after(filterWatchdogDelay, [weak, done = std::move(done)]() mutable {
        if (!weak) return;
        // Two enables may overlap: the flag is read again after the wait, so one restart at most.
        if (weak->extensionState_.connected || weak->filterRestarted_) return finish(done);
        weak->filterRestarted_ = true;
        log()->info("filter silent 10 s after enabling: restarting its configuration");
        weak->filterPreferences_->restartFilter(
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

void AppModel::checkFilter(Done done) {
    QPointer<AppModel> weak(this);
    filterPreferences_->isFilterEnabled([weak, done = std::move(done)](std::expected<bool, std::string> on) mutable {
        if (!weak) return;
        // A filter service that cannot be reached is a failure with its reason, not "off": the
        // set-up guide checks every second, and "off" would wipe the reason a failed Turn On
        // just showed.
        if (!on) {
            weak->setFilterCheck(Check::failed(on.error()));
        } else {
            weak->setFilterCheck(*on ? Check::ok()
                                     : Check::needsAction(tolva::localized("Turn on the Sentora content filter.")));
        }
        finish(done);
    });
}

void AppModel::refreshChecks(Done done) {
    // The answer comes later through the activator; this call reads the check as it stands.
    if (services_.runsInstalled() && extensionCheck_.kind() != Check::Kind::ok) activator_->refreshStatus();
    if (extensionCheck_.kind() == Check::Kind::ok) return checkFilter(std::move(done));
    finish(done);
}

void AppModel::setFirewallEnabled(bool on) {
    // A switch under way (it may be waiting for the watchdog) drops this one.
    if (busy_) return;
    setBusy(true);
    commitAppSettings([on](AppSettings& settings) { settings.firewallEnabled = on; });
    commitFilterSettings([on](tolva::FilterSettings& settings) {
        settings.enforcing = on;
        if (!on) settings.killSwitch = false;
    });
    if (filterCheck_.kind() == Check::Kind::ok) return setBusy(false);
    QPointer<AppModel> weak(this);
    enableFilter([weak] {
        if (weak) weak->setBusy(false);
    });
}

void AppModel::setKillSwitch(bool on) {
    if (on && !rules_->appSettings().firewallEnabled) {
        setAlert(tolva::localized("Turn the firewall on first."));
        return;
    }
    commitFilterSettings([on](tolva::FilterSettings& settings) { settings.killSwitch = on; });
}

void AppModel::toggleBlockedIP(const std::string& entry) {
    commitFilterSettings([&entry](tolva::FilterSettings& settings) {
        auto& list = settings.ipBlocklist;
        if (auto found = std::ranges::find(list, entry); found != list.end()) {
            list.erase(found);
        } else {
            list.push_back(entry);
        }
    });
}

}  // namespace sentora
