#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sentora {

// The desktop's notifications.
class UserNotifications {
public:
    virtual ~UserNotifications() = default;

    // Asks to show alerts with sound; `done` gets the error text when the answer is one.
    virtual void requestAuthorization(std::function<void(std::optional<std::string> error)> done) = 0;
};

}  // namespace sentora
