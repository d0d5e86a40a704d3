/*
 * Decides what happens when the main window's content appears. run() starts the services, reads
 * the onboarding flag and either opens the welcome window or schedules checkSetup(), which
 * cancel() can bring forward.
 */
#include "mainwindow/MainWindowStartUp.h"

#include "firewall/Firewall.h"
#include "mainwindow/PageRouter.h"
#include "rules/RuleStore.h"

namespace sentora {

StartUpStep startUpStep(bool snapshot, bool onboardingDone) {
    if (snapshot) return StartUpStep::nothing;
    return onboardingDone ? StartUpStep::checkAfterWait : StartUpStep::openWelcome;
}

bool setupNeeded(const Check& extension, const Check& filter) {
    return extension.kind() != Check::Kind::ok || filter.kind() != Check::Kind::ok;
}

MainWindowStartUp::MainWindowStartUp(Firewall& firewall, RuleStore& rules, PageRouter& router, Scheduler& scheduler,
                                     Environment environment)
    : firewall_(firewall),
      rules_(rules),
      router_(router),
      scheduler_(scheduler),
      environment_(std::move(environment)) {}

// The scheduled callback captures this, so it must not outlive the object.
MainWindowStartUp::~MainWindowStartUp() { wait_.cancel(); }

void MainWindowStartUp::run() {
    if (environment_.snapshot) return;
    if (environment_.start) environment_.start();
    // Read after the start: the stored settings are loaded by then.
    const auto step = startUpStep(false, rules_.appSettings().onboardingDone);
    if (step == StartUpStep::openWelcome) {
        if (environment_.openWelcome) environment_.openWelcome();
        return;
    }
    // run() may come again while an earlier wait is pending; dropping that one leaves a single
    // check.
    wait_.cancel();
    wait_ = scheduler_.after(gracePeriod, [this] { checkSetup(); });
}

void MainWindowStartUp::cancel() {
    // Once the check has run, or when no wait was scheduled, there is nothing to bring forward.
    if (!wait_.isPending()) return;
    wait_.cancel();
    checkSetup();
}

void MainWindowStartUp::checkSetup() {
    if (!environment_.installed && !firewall_.linkConnected()) {
        if (environment_.openWelcome) environment_.openWelcome();
        return;
    }
    // The router ignores this if the set-up page is already showing.
    if (setupNeeded(firewall_.extensionCheck(), firewall_.filterCheck())) router_.sendToSetup();
}

}  // namespace sentora
