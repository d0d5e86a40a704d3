#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <string>

#include "guards/DesktopPrograms.h"
#include "wifi/AirDropVisibility.h"
#include "wifi/WiFiSecurityLevel.h"

namespace sentora {

class BluetoothVisibility;
class ProfileManager;

// The nudge about who can find this computer over Bluetooth: worth it only while everyone can,
// on a network that isn't clearly trusted.
namespace BluetoothShield {

enum class Tone { green, amber, muted };

// What the chip and the sheet's card say in one state.
struct Look {
    Tone tone = Tone::muted;
    std::string help;
    std::string icon;
    std::string title;
    std::string line;

    friend bool operator==(const Look&, const Look&) = default;
};

Look look(tolva::AirDropVisibility visibility, tolva::WiFiSecurityLevel network);

}  // namespace BluetoothShield

// What the Bluetooth chip and its sheet show, following the visibility; the network's security
// is read whenever the visibility changes.
class BluetoothShieldState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::BluetoothVisibility* bluetooth READ bluetooth WRITE setBluetooth NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ProfileManager* profiles READ profiles WRITE setProfiles NOTIFY servicesChanged)
    Q_MOC_INCLUDE("guards/BluetoothVisibility.h")
    Q_MOC_INCLUDE("places/ProfileManager.h")

    Q_PROPERTY(QColor color READ color NOTIFY lookChanged)
    Q_PROPERTY(QString help READ help NOTIFY lookChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY lookChanged)
    Q_PROPERTY(QString title READ title NOTIFY lookChanged)
    Q_PROPERTY(QString line READ line NOTIFY lookChanged)
    // Whether the desktop has Bluetooth settings to open.
    Q_PROPERTY(bool canOpenSettings READ canOpenSettings CONSTANT)

public:
    explicit BluetoothShieldState(QObject* parent = nullptr);

    BluetoothVisibility* bluetooth() const;
    void setBluetooth(BluetoothVisibility* bluetooth);
    ProfileManager* profiles() const;
    void setProfiles(ProfileManager* profiles);
    // For tests: how the settings program is found and started.
    void setDesktop(DesktopPrograms::Find find, DesktopPrograms::Launch launch);

    const BluetoothShield::Look& look() const { return look_; }
    QColor color() const;
    QString help() const { return QString::fromStdString(look_.help); }
    QString icon() const { return QString::fromStdString(look_.icon); }
    QString title() const { return QString::fromStdString(look_.title); }
    QString line() const { return QString::fromStdString(look_.line); }
    bool canOpenSettings() const;

    // Opens the desktop's Bluetooth settings; changes nothing itself.
    Q_INVOKABLE void openSettings();

Q_SIGNALS:
    void servicesChanged();
    void lookChanged();

private:
    void refresh();

    QPointer<BluetoothVisibility> bluetooth_;
    QPointer<ProfileManager> profiles_;
    DesktopPrograms::Find find_;
    DesktopPrograms::Launch launch_;
    BluetoothShield::Look look_ =
        BluetoothShield::look(tolva::AirDropVisibility::unknown, tolva::WiFiSecurityLevel::unknown);
};

}  // namespace sentora
