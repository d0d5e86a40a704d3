#pragma once

#include <QDBusConnection>

#include "system/UserNotifications.h"

namespace sentora {

// The freedesktop notification service on the session bus. It needs no permission: the user
// silences notices in the desktop's own settings.
class DesktopNotifications final : public UserNotifications {
public:
    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus()) : bus_(std::move(bus)) {}

    // UserNotifications
    void requestAuthorization(std::function<void(std::optional<std::string>)> done) override { done(std::nullopt); }
    void post(const std::string& title, const std::string& body) override;

private:
    QDBusConnection bus_;
};

}  // namespace sentora
