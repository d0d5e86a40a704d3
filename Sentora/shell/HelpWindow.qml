import QtQuick
import QtQuick.Controls
import Sentora

// The help window: the help centre.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    title: "Vigila Help"
    width: 720
    height: 680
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
