#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <optional>

#include "autopilot/NetworkContext.h"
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

    // Why the joined access point looks like a fake, while it does.
    virtual std::optional<tolva::WiFiWarning> wifiWarning() const = 0;
    // The user vouches for the joined access point: it is remembered for its network and the
    // warning goes. Does nothing while no network is joined.
    virtual void trustCurrentNetwork() = 0;

Q_SIGNALS:
    void wifiWarningChanged();
};

}  // namespace sentora
