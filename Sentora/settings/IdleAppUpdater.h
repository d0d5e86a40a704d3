#pragma once

#include "settings/AppUpdater.h"

namespace sentora {

// Application updates before they are built: checks are manual and find nothing.
class IdleAppUpdater final : public AppUpdater {
public:
    // AppUpdater
    tolva::UpdateCheck::Mode mode() const override { return tolva::UpdateCheck::Mode::manual; }
    void setMode(tolva::UpdateCheck::Mode) override {}
    bool isConfigured() const override { return false; }
    tolva::AppVersion runningVersion() const override { return tolva::AppVersion{{0, 0, 0}}; }
    std::optional<tolva::Date> lastCheck() const override { return std::nullopt; }
    bool isChecking() const override { return false; }
    void check(std::function<void()> done) override { done(); }
    UpdateStatus status() const override { return {}; }
    // No release is ever offered, so there is nothing to download.
    void download(const tolva::AppRelease&) override {}
};

}  // namespace sentora
