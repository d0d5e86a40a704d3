/*
 * Keeps a ready-made look of the Wi-Fi trust check for QML and carries out the one action that
 * look offers. A change signal from either service leads to a refresh, which builds a status from
 * their current values, turns it into a look and stores it when it differs. The property getters
 * only translate the stored look into Qt types, so what they return moves only with the changed
 * signal.
 */
#include "places/TrustedWifiState.h"

#include "kit/QtText.h"
#include "kit/Theme.h"
#include "places/ProfileManager.h"
#include "rules/RuleStore.h"

namespace sentora {
namespace {

// Grey leaves the switch and takes the translucent white below, as would a value outside the enum.
QColor colour(TrustedWifiLook::Tone tone) {
    switch (tone) {
        case TrustedWifiLook::Tone::green: return theme::success;
        case TrustedWifiLook::Tone::amber: return theme::warning;
        case TrustedWifiLook::Tone::red: return theme::danger;
        case TrustedWifiLook::Tone::grey: break;
    }
    return theme::white(0.55);
}

}  // namespace

ProfileManager* TrustedWifiState::profiles() const { return profiles_; }
RuleStore* TrustedWifiState::rules() const { return rules_; }

void TrustedWifiState::setProfiles(ProfileManager* profiles) {
    // A second service or a null one is ignored, so the connections below are made once and never
    // have to be undone.
    if (profiles_ || !profiles) return;
    profiles_ = profiles;
    connect(profiles, &ProfileManager::wifiWarningChanged, this, &TrustedWifiState::refresh);
    connect(profiles, &ProfileManager::currentSSIDChanged, this, &TrustedWifiState::refresh);
    connect(profiles, &ProfileManager::locationAuthorizedChanged, this, &TrustedWifiState::refresh);
    Q_EMIT servicesChanged();
    refresh();
}

void TrustedWifiState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    connect(rules, &RuleStore::appSettingsChanged, this, &TrustedWifiState::refresh);
    Q_EMIT servicesChanged();
    refresh();
}

WifiTrustStatus TrustedWifiState::status() const {
    // Without its services the check counts as off, as it does without the model.
    if (!profiles_ || !rules_) return WifiTrustStatus::disabled();
    // Both services are held by QPointer, so one that has been destroyed reads as null above and
    // is not called here.
    return WifiTrustStatus::of(rules_->appSettings().wifiSecurityCheckEnabled, profiles_->locationAuthorized(),
                               profiles_->currentSSID(), profiles_->wifiWarning());
}

void TrustedWifiState::refresh() {
    auto next = TrustedWifiLook::look(status());
    // One look at the Wi-Fi can raise several of the connected signals; comparing the whole look
    // lets through only those that alter something shown.
    if (next == look_) return;
    look_ = std::move(next);
    Q_EMIT changed();
}

QColor TrustedWifiState::chipColor() const { return colour(look_.chip); }
QString TrustedWifiState::help() const { return text(look_.help); }
QString TrustedWifiState::icon() const { return text(look_.icon); }
QColor TrustedWifiState::circleColor() const { return colour(look_.circle); }
QString TrustedWifiState::title() const { return text(look_.title); }
QString TrustedWifiState::line() const { return text(look_.line); }
QString TrustedWifiState::button() const { return text(look_.button); }

void TrustedWifiState::act() {
    if (!profiles_ || !rules_) return;
    // The stored look decides, so the button does what the card currently shows rather than what a
    // fresh status would offer.
    switch (look_.action) {
        case TrustedWifiLook::Action::trust: profiles_->trustCurrentNetwork(); break;
        case TrustedWifiLook::Action::turnOn:
            // Nothing goes to the filter and nothing is looked at: the next look checks.
            rules_->editAppSettings([](AppSettings& settings) { settings.wifiSecurityCheckEnabled = true; });
            break;
        case TrustedWifiLook::Action::lookAgain: profiles_->openLocationSettings(); break;
        case TrustedWifiLook::Action::none: break;
    }
}

}  // namespace sentora
