import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Places
import Sentora.Shell

// The Trusted Wi-Fi chip on its own, for still pictures, with its sheet open on the state the
// variant names.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    function showVariant(variant) { chip.openSheet() }

    width: 760
    height: 520
    color: Theme.windowFill

    Backdrop { anchors.fill: parent }

    TrustedWifiButton {
        id: chip
        x: 24
        y: 20
        profiles: window.model.profiles
        rules: window.model.rules
    }
}
