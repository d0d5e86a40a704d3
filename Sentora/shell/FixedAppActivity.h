#pragma once

#include "shell/AppActivity.h"

namespace sentora {

// An activity state that changes only when told: still drawings and tests.
class FixedAppActivity final : public AppActivity {
public:
    explicit FixedAppActivity(bool active = true) : active_(active) {}

    // AppActivity
    bool isActive() const override { return active_; }
    void setOnChange(std::function<void()> handler) override { onChange_ = std::move(handler); }

    void setActive(bool active) {
        if (active_ == active) return;
        active_ = active;
        if (onChange_) onChange_();
    }

private:
    bool active_;
    std::function<void()> onChange_;
};

}  // namespace sentora
