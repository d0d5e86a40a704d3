import QtQuick
import QtQuick.Controls
import Sentora.ControlCenter
import Sentora.Kit
import Sentora.Shell

// The control centre's window, which the tray item opens: a frameless panel that hides when it
// loses the focus. Its first showing starts the model; the panel reads the model only while the
// window shows.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false
    // A still picture's variant is the panel's.
    function showVariant(variant) {
        panel.showVariant(variant)
    }

    flags: Qt.Tool | Qt.FramelessWindowHint
    width: 360
    height: panel.live ? panel.implicitHeight : 560
    color: Theme.backdropBase

    onActiveChanged: if (!active && !snapshot) close()
    Component.onCompleted: if (!snapshot) model.start()

    ControlCenterPanel {
        id: panel
        objectName: "controlCenterPanel"
        anchors.fill: parent
        firewall: window.model.firewall
        connections: window.model.connections
        rules: window.model.rules
        scheduler: window.model.scheduler
        logos: window.model.logos
        commandCenter: window.model.commandCenter
        live: window.snapshot || window.visible
        snapshot: window.snapshot
        onOpenRequested: {
            window.commands.openWindow("main")
            window.close()
        }
        onQuitRequested: window.commands.quit()
    }
}
