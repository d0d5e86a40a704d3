#include "system/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace sentora {

void DesktopNotifications::post(const std::string& title, const std::string& body) {
    auto message = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                  "org.freedesktop.Notifications", "Notify");
    // The body is plain text to us; the service may read markup in it, so none is let through.
    message << QStringLiteral("Sentora") << 0u << QStringLiteral("sentora") << QString::fromStdString(title)
            << QString::fromStdString(body).toHtmlEscaped() << QStringList{}
            << QVariantMap{{"sound-name", QStringLiteral("message-new-instant")}} << -1;
    // Nothing waits for the answer: a desktop without the service simply shows nothing.
    bus_.asyncCall(message);
}

}  // namespace sentora
