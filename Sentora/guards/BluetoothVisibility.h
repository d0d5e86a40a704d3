#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "guards/DesktopPrograms.h"
#include "wifi/AirDropVisibility.h"

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace sentora {

// Who nearby can find this computer over Bluetooth, as BlueZ says: visible to everyone while an
// adapter is powered and discoverable, off otherwise, and unknown without BlueZ or an adapter.
// It follows BlueZ's own signals (adapters coming and going, their properties changing), so it
// asks again only when something changed.
class BluetoothVisibility : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The model makes the Bluetooth visibility: model.bluetooth")

public:
    static constexpr auto service = "org.bluez";
    static constexpr auto adapterInterface = "org.bluez.Adapter1";
    // How long BlueZ may take to list its objects.
    static constexpr int timeoutMs = 5'000;

    // `bus` is the system bus, or a test's; a disconnected one reads as unknown.
    explicit BluetoothVisibility(QDBusConnection bus, QObject* parent = nullptr);

    // Reads BlueZ now and from then on follows its signals.
    void start();
    tolva::AirDropVisibility visibility() const { return visibility_; }

    // Still drawings: this value instead of what BlueZ says, on a network of this security.
    void showSample(tolva::AirDropVisibility visibility, std::optional<tolva::WiFiSecurityLevel> network = {});
    std::optional<tolva::WiFiSecurityLevel> sampleNetwork() const { return sampleNetwork_; }

Q_SIGNALS:
    void visibilityChanged();

private:
    Q_SLOT void refresh();
    void answered(QDBusPendingCallWatcher* call);
    void setVisibility(tolva::AirDropVisibility visibility);

    QDBusConnection bus_;
    bool started_ = false;
    bool asking_ = false;
    bool askAgain_ = false;
    tolva::AirDropVisibility visibility_ = tolva::AirDropVisibility::unknown;
    std::optional<tolva::WiFiSecurityLevel> sampleNetwork_;
};

// The visibility from what BlueZ lists of its adapters (powered, discoverable): unknown with
// none, everyone when any powered adapter is discoverable, else off.
struct BluetoothAdapterState {
    bool powered = false;
    bool discoverable = false;
};
tolva::AirDropVisibility bluetoothVisibility(const std::vector<BluetoothAdapterState>& adapters);

// The desktop's Bluetooth settings program, with its arguments: the first of the known ones that
// `find` finds on the search path; none when the desktop has none.
std::optional<std::vector<std::string>> bluetoothSettingsCommand(const DesktopPrograms::Find& find);

}  // namespace sentora
