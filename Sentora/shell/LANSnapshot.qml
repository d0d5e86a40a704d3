import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Lan
import Sentora.Shell

// The local network's chips on their own, for still pictures, with the sheet the variant opens:
// the devices ("devices"), a device's kind picker ("kinds") or USB network protection ("usb").
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    function showVariant(variant) {
        if (variant === "usb") {
            usb.openSheet()
        } else {
            whosOnline.openSheet()
            if (variant === "kinds") whosOnline.openKindPicker(0)
        }
    }

    width: 760
    height: 640
    color: Theme.windowFill

    Backdrop { anchors.fill: parent }

    USBProtectionState {
        id: protection
        rules: window.model.rules
        connections: window.model.connections
    }

    Row {
        x: 24
        y: 20
        spacing: 10
        WhosOnlineButton { id: whosOnline; lanScan: window.model.lanScan }
        USBProtectionButton { id: usb; protection: protection }
    }
}
