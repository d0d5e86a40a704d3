#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <optional>
#include <string>

#include "autopilot/NetworkContext.h"
#include "wifi/WiFiSecurityLevel.h"
#include "wifi/WiFiWarning.h"

namespace sentora {

// Places by Wi-Fi network and what each brings, and the fake-network check of the joined one.
class ProfileManager : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the places service: model.profiles")

public:
    // Starts watching network changes.
    virtual void start() = 0;
    virtual tolva::NetworkContext currentNetworkAssessment() const = 0;
    // Looks at the current network again, switching to the place that lists it.
    virtual void networkDidChange() = 0;

    // The joined Wi-Fi network's name at the last look; none off Wi-Fi or when the system does
    // not show it.
    virtual std::optional<std::string> currentSSID() const { return std::nullopt; }
    // Whether the system shows this application its Wi-Fi networks at all. Here nothing but a
    // missing network service withholds them: true while NetworkManager answers.
    virtual bool locationAuthorized() const { return false; }
    // The joined network's security at the last look.
    virtual tolva::WiFiSecurityLevel currentWifiSecurity() const { return tolva::WiFiSecurityLevel::unknown; }
    // Asks the system again for its Wi-Fi networks: with no permission to grant here, it looks
    // at the network again.
    virtual void openLocationSettings() {}

    // Why the joined access point looks like a fake, while it does.
    virtual std::optional<tolva::WiFiWarning> wifiWarning() const = 0;
    // The user vouches for the joined access point: it is remembered for its network and the
    // warning goes. Does nothing while no network is joined.
    virtual void trustCurrentNetwork() = 0;

Q_SIGNALS:
    void wifiWarningChanged();
    void currentSSIDChanged();
    void locationAuthorizedChanged();
};

}  // namespace sentora
