#pragma once

#include <functional>
#include <optional>
#include "foundation/Date.h"
#include "updates/UpdateCheck.h"

namespace sentora {

// Checks for and installs signed application updates.
class AppUpdater {
public:
    virtual ~AppUpdater() = default;

    virtual tolva::UpdateCheck::Mode mode() const = 0;
    virtual std::optional<tolva::Date> lastCheck() const = 0;
    virtual bool isChecking() const = 0;
    // Asks for the signed release and compares it with the running version; returns at once
    // when a check is running.
    virtual void check(std::function<void()> done) = 0;

    // Called when isChecking() changes.
    std::function<void()> onCheckingChanged;
};

}  // namespace sentora
