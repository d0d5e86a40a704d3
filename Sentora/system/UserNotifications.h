#pragma once

#include <functional>
#include <optional>
#include <string>

namespace sentora {

// The desktop's notices to the user.
class UserNotifications {
public:
    virtual ~UserNotifications() = default;

    // Asks to show alerts with sound; `done` gets the error text when the answer is one.
    virtual void requestAuthorization(std::function<void(std::optional<std::string> error)> done) = 0;
    // Shows a notice at once, with the desktop's sound for a new message; nothing is awaited.
    virtual void post(const std::string& title, const std::string& body) = 0;
};

// Notices that go nowhere: for still pictures and for a program without a desktop.
class SilentNotifications final : public UserNotifications {
public:
    // UserNotifications
    void requestAuthorization(std::function<void(std::optional<std::string>)> done) override { done(std::nullopt); }
    void post(const std::string&, const std::string&) override {}
};

}  // namespace sentora
