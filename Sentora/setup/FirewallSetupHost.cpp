/*
 * Connects the setup guide to the live firewall and the stored settings. Questions and actions are
 * passed straight on, while four signal connections turn changes in the services into changed(),
 * so the guide knows when to read again. The firewall and the rule store are held by reference and
 * must outlive this object.
 */
#include "setup/FirewallSetupHost.h"

#include "firewall/Firewall.h"
#include "link/InstallLocation.h"
#include "rules/RuleStore.h"

namespace sentora {

// installed_ is computed from program_, not from the parameter, which has been moved from by then.
// It therefore relies on program_ being declared before it in the class.
FirewallSetupHost::FirewallSetupHost(Firewall& firewall, RuleStore& rules, std::filesystem::path program)
    : firewall_(firewall),
      rules_(rules),
      program_(std::move(program)),
      installed_(InstallLocation{SENTORA_INSTALL_PREFIX}.contains(program_)) {
    // This class is no QObject, so Qt cannot drop these lambdas when it goes away. The handles are
    // kept for the destructor, as each lambda captures this.
    extensionWatch_ = QObject::connect(&firewall, &Firewall::extensionCheckChanged, [this] { changed(); });
    filterWatch_ = QObject::connect(&firewall, &Firewall::filterCheckChanged, [this] { changed(); });
    settingsWatch_ = QObject::connect(&rules, &RuleStore::appSettingsChanged, [this] { changed(); });
    // The link may already be up, in which case no further state change would report it.
    admitted_ = firewall.linkConnected();
    linkWatch_ = QObject::connect(&firewall, &Firewall::extensionStateChanged, [this] {
        // Admission is kept for the whole run: once set, a link that drops later does not take it
        // back, and changed() is sent for it only once.
        if (admitted_ || !firewall_.linkConnected()) return;
        admitted_ = true;
        changed();
    });
}

FirewallSetupHost::~FirewallSetupHost() {
    QObject::disconnect(extensionWatch_);
    QObject::disconnect(filterWatch_);
    QObject::disconnect(settingsWatch_);
    QObject::disconnect(linkWatch_);
}

Check FirewallSetupHost::extensionCheck() const { return firewall_.extensionCheck(); }
Check FirewallSetupHost::filterCheck() const { return firewall_.filterCheck(); }
bool FirewallSetupHost::onboardingDone() const { return rules_.appSettings().onboardingDone; }

void FirewallSetupHost::refreshChecks() { firewall_.refreshChecks(); }

void FirewallSetupHost::activateFilterService() { firewall_.activate(); }

void FirewallSetupHost::enableFilter() { firewall_.enableFilter(); }

void FirewallSetupHost::finishOnboarding() {
    // Storing the flag comes back through appSettingsChanged, so no changed() is needed here.
    rules_.editAppSettings([](AppSettings& settings) { settings.onboardingDone = true; });
}

}  // namespace sentora
