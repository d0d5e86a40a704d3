#pragma once

#include <QMetaObject>
#include <filesystem>

#include "setup/SetupHost.h"

namespace sentora {

class Firewall;
class RuleStore;

// The application's firewall and settings as the guide's host.
class FirewallSetupHost final : public SetupHost {
public:
    // `program` is the running executable.
    FirewallSetupHost(Firewall& firewall, RuleStore& rules, std::filesystem::path program);
    ~FirewallSetupHost() override;

    // SetupHost
    // Installed, or answered by the filter: a copy the filter admits runs where it must.
    bool installed() const override { return installed_ || admitted_; }
    std::string programFolder() const override { return program_.parent_path().string(); }
    Check extensionCheck() const override;
    Check filterCheck() const override;
    bool onboardingDone() const override;
    void refreshChecks() override;
    void activateFilterService() override;
    void enableFilter() override;
    void finishOnboarding() override;

private:
    Firewall& firewall_;
    RuleStore& rules_;
    std::filesystem::path program_;
    bool installed_;
    bool admitted_ = false;  // the filter's link came up in this run
    QMetaObject::Connection extensionWatch_;
    QMetaObject::Connection linkWatch_;
    QMetaObject::Connection filterWatch_;
    QMetaObject::Connection settingsWatch_;
};

}  // namespace sentora
