import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Setup
import Sentora.Shell

// The welcome window: the guided set-up in its own window, closed when the user finishes it.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    title: qsTr("Welcome to Sentora")
    width: 760
    height: 680
    minimumWidth: 720
    minimumHeight: 600
    color: "#141019"

    AppFontRoot {
        anchors.fill: parent
        content: GuidedSetupView {
            firewall: window.model.firewall
            rules: window.model.rules
            scheduler: window.model.scheduler
            snapshot: window.snapshot
            onDismissRequested: window.close()
        }
    }
}
