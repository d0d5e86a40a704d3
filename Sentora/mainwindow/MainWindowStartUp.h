#pragma once

#include <functional>

#include "firewall/Check.h"
#include "scheduling/Scheduler.h"

namespace sentora {

class Firewall;
class PageRouter;
class RuleStore;

// What the main window's start-up task does once the model has started.
enum class StartUpStep {
    nothing,         // snapshot mode
    openWelcome,     // set-up not finished
    checkAfterWait,  // wait, then send the user to set-up unless the filter runs
};

StartUpStep startUpStep(bool snapshot, bool onboardingDone);
// Whether the filter still needs the set-up page: unless both prerequisites are fine.
bool setupNeeded(const Check& extension, const Check& filter);

// The main window's start-up task, run each time its content comes on screen: it starts the
// application's services, then either opens the welcome window or, after a grace period, sends
// a user whose filter does not run to the set-up page. A copy running from elsewhere than the
// install prefix that the filter has not admitted by then opens the welcome window instead, whose
// first step says where to run it; one the filter admits is as good as installed.
class MainWindowStartUp {
public:
    static constexpr double gracePeriod = 3.0;

    struct Environment {
        bool snapshot = false;
        bool installed = false;  // running from the install prefix
        // Starts the application's services; only the first call does anything.
        std::function<void()> start;
        std::function<void()> openWelcome;
    };

    MainWindowStartUp(Firewall& firewall, RuleStore& rules, PageRouter& router, Scheduler& scheduler,
                      Environment environment);
    ~MainWindowStartUp();

    void run();
    // The content went away: the wait ends early and the check runs at once.
    void cancel();

private:
    void checkSetup();

    Firewall& firewall_;
    RuleStore& rules_;
    PageRouter& router_;
    Scheduler& scheduler_;
    Environment environment_;
    ScheduledTask wait_;
};

}  // namespace sentora
