/*
 * Adapts the application's model to the interface the guide works against. It holds the model by
 * reference, so the model must outlive it.
 */
#pragma once

#include <QMetaObject>
#include <filesystem>

#include "setup/SetupHost.h"

namespace sentora {

class AppModel;

// The application's model as the guide's host.
class ModelSetupHost final : public SetupHost {
public:
    // `program` is the running executable.
    ModelSetupHost(AppModel& model, std::filesystem::path program);
    ~ModelSetupHost() override;

    // SetupHost
    bool installed() const override { return installed_; }
    std::string programFolder() const override { return program_.parent_path().string(); }
    Check extensionCheck() const override;
    Check filterCheck() const override;
    bool onboardingDone() const override;
    void refreshChecks() override;
    void activateFilterService() override;
    void enableFilter() override;
    void finishOnboarding() override;

private:
    AppModel& model_;
    // Must stay declared before installed_: members are initialised in this order, and installed_
    // is worked out from program_ after the constructor's argument has been moved from.
    std::filesystem::path program_;
    bool installed_;
    // Kept only so that the destructor can end them.
    QMetaObject::Connection extensionWatch_;
    QMetaObject::Connection filterWatch_;
    QMetaObject::Connection settingsWatch_;
};

}  // namespace sentora
