#pragma once

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QString>

#include "system/WiFiService.h"

class QDBusMessage;

namespace sentora {

// The Wi-Fi as NetworkManager knows it, over its D-Bus interface on `bus` (the system bus in
// the program, a private one in tests): the first Wi-Fi device that has joined an access point
// (else the first Wi-Fi device), that access point's name, address and security flags, and
// directed scans. It tells of a change when a Wi-Fi device's access point changes, when the
// manager's devices or state change, and when NetworkManager starts or stops; signal strengths
// and the scans of other access points wake nothing.
class NetworkManagerWiFi final : public WiFiService {
    Q_OBJECT

public:
    explicit NetworkManagerWiFi(QDBusConnection bus);

    // WiFiService
    WiFiReading read() override;
    std::optional<std::vector<WiFiAccessPoint>> scan(const std::string& device, const std::string& ssid) override;

private Q_SLOTS:
    void propertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    QDBusConnection bus_;
    QDBusServiceWatcher owner_;
};

}  // namespace sentora
