import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Setup
import Sentora.Shell

// The guide as the main window's Setup page, for a still picture.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: true

    width: 760
    height: 900
    color: "#141019"

    AppFontRoot {
        anchors.fill: parent
        content: GuidedSetupView {
            firewall: window.model.firewall
            rules: window.model.rules
            scheduler: window.model.scheduler
            embedded: true
            snapshot: window.snapshot
        }
    }
}
