#pragma once

#include "parental/ActivityManager.h"

namespace sentora {

// Activity sessions before they are built: none runs.
class IdleActivityManager final : public ActivityManager {
public:
    using ActivityManager::ActivityManager;
    // ActivityManager
    void resume() override {}
};

}  // namespace sentora
