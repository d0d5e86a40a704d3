/*
 * Turns the Bluetooth visibility and the security of the current Wi-Fi network into the colour,
 * icon and texts of a chip, and opens the desktop's Bluetooth settings. A change of visibility or
 * a newly set service runs refresh(), which reads both inputs afresh, passes them to the pure
 * function look() and keeps the result. QML is told only when that result differs from the last
 * one, and its getters read the stored copy.
 */
#include "guards/BluetoothShield.h"

#include "foundation/Localization.h"
#include "guards/BluetoothVisibility.h"
#include "guards/DesktopPrograms.h"
#include "guards/GuardColors.h"
#include "places/ProfileManager.h"

namespace sentora {

namespace BluetoothShield {

// Only `everyone` depends on the network: where shouldWarn says yes the look is amber, otherwise
// green. Paired-only and off are green on every network.
Look look(tolva::AirDropVisibility visibility, tolva::WiFiSecurityLevel network) {
    using tolva::localized;
    const auto privateSetting = localized("This is a private setting; nothing to fix here.");
    switch (visibility) {
        case tolva::AirDropVisibility::everyone:
            if (tolva::AirDropShield::shouldWarn(visibility, network)) {
                return {Tone::amber,
                        localized("This computer is visible over Bluetooth to everyone nearby, on a network that isn't "
                                  "clearly trusted"),
                        "shareplay", localized("Visible to everyone, here"),
                        localized("You're on a network that isn't clearly trusted. Fine at home; worth turning down "
                                  "elsewhere.")};
            }
            return {Tone::green, localized("This computer is visible over Bluetooth to everyone nearby"),
                    "checkmark.shield", localized("Visible to everyone"),
                    localized("On a network you trust, this is your own choice.")};
        case tolva::AirDropVisibility::contactsOnly:
            return {Tone::green, localized("This computer is visible over Bluetooth to its paired devices only"),
                    "checkmark.shield", localized("Visible to paired devices only"), privateSetting};
        case tolva::AirDropVisibility::off:
            return {Tone::green, localized("Bluetooth visibility is off"), "checkmark.shield",
                    localized("Bluetooth visibility is off"), privateSetting};
        // Leaves the switch for the muted look below, which is also what the state starts with
        // before a service is set.
        case tolva::AirDropVisibility::unknown: break;
    }
    return {Tone::muted, localized("Couldn't read the Bluetooth visibility"), "checkmark.shield", localized("Unknown"),
            localized("Vigila couldn't read this setting.")};
}

}  // namespace BluetoothShield

BluetoothShieldState::BluetoothShieldState(QObject* parent)
    : QObject(parent), find_(DesktopPrograms::find), launch_(DesktopPrograms::launch) {}

BluetoothVisibility* BluetoothShieldState::bluetooth() const { return bluetooth_; }
ProfileManager* BluetoothShieldState::profiles() const { return profiles_; }

// The first non-null object stays: later calls are ignored while it lives, so the signal is
// connected once. The QPointer turns null if that object is destroyed.
void BluetoothShieldState::setBluetooth(BluetoothVisibility* bluetooth) {
    if (bluetooth_ || !bluetooth) return;
    bluetooth_ = bluetooth;
    connect(bluetooth, &BluetoothVisibility::visibilityChanged, this, &BluetoothShieldState::refresh);
    Q_EMIT servicesChanged();
    refresh();
}

void BluetoothShieldState::setProfiles(ProfileManager* profiles) {
    if (profiles_ || !profiles) return;
    profiles_ = profiles;
    Q_EMIT servicesChanged();
    refresh();
}

// Emits nothing, and canOpenSettings is a CONSTANT property, so call this before QML reads it.
void BluetoothShieldState::setDesktop(DesktopPrograms::Find find, DesktopPrograms::Launch launch) {
    find_ = std::move(find);
    launch_ = std::move(launch);
}

// The network's security has no signal of its own: it is read again with each visibility.
void BluetoothShieldState::refresh() {
    const auto visibility = bluetooth_ ? bluetooth_->visibility() : tolva::AirDropVisibility::unknown;
    auto network = profiles_ ? profiles_->currentWifiSecurity() : tolva::WiFiSecurityLevel::unknown;
    // A sample's network wins over the profile manager's, so a drawing doesn't depend on the real
    // connection.
    if (bluetooth_ && bluetooth_->sampleNetwork()) network = *bluetooth_->sampleNetwork();
    auto fresh = BluetoothShield::look(visibility, network);
    // Compares tone and texts together: going from one trusted network to another while visible to
    // everyone gives an equal look and no signal.
    if (fresh == look_) return;
    look_ = std::move(fresh);
    Q_EMIT lookChanged();
}

QColor BluetoothShieldState::color() const {
    switch (look_.tone) {
        case BluetoothShield::Tone::green: return GuardColors::green();
        case BluetoothShield::Tone::amber: return GuardColors::amber();
        case BluetoothShield::Tone::muted: break;
    }
    return GuardColors::muted();
}

bool BluetoothShieldState::canOpenSettings() const { return find_ && bluetoothSettingsCommand(find_).has_value(); }

// Searches again at each call, so a program removed since canOpenSettings() was read launches
// nothing.
void BluetoothShieldState::openSettings() {
    if (!find_ || !launch_) return;
    if (const auto command = bluetoothSettingsCommand(find_)) launch_(*command);
}

}  // namespace sentora
