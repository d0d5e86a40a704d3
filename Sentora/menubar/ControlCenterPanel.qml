import QtQuick
import QtQuick.Controls
import Sentora

// The control centre that the tray item opens: a frameless panel that hides when it loses the
// focus. It starts the model when it first comes on screen.
ApplicationWindow {
    id: panel

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    flags: Qt.Tool | Qt.FramelessWindowHint
    width: 360
    height: 440
    color: "#1A1620"

    onActiveChanged: if (!active && !snapshot) close()
    Component.onCompleted: if (!snapshot) model.start()

    Column {
        anchors.fill: parent
        anchors.margins: 18
        spacing: 10

        Text {
            text: "Sentora"
            color: "white"
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Text {
            text: panel.model.linkConnected ? qsTr("Connected to the filter") : qsTr("Waiting for the filter…")
            color: Qt.rgba(1, 1, 1, 0.65)
            font.pixelSize: 13
        }
        Button {
            text: qsTr("Open Sentora")
            onClicked: panel.commands.openWindow("main")
        }
    }
}
