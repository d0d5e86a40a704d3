#pragma once

#include "system/UserNotifications.h"

namespace sentora {

// The desktop's notifications need no permission: the user silences them in the desktop's
// own settings.
class DesktopNotifications final : public UserNotifications {
public:
    // UserNotifications
    void requestAuthorization(std::function<void(std::optional<std::string>)> done) override { done(std::nullopt); }
};

}  // namespace sentora
