import QtQuick
import QtQuick.Controls
import Sentora

// The welcome window: the guided set-up in its own window.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    title: "Welcome to Sentora"
    width: 640
    height: 520
    color: "#141019"

    Column {
        anchors.centerIn: parent
        spacing: 10

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: window.title
            color: "white"
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }

    }
}
