import QtQuick
import QtQuick.Controls
import Sentora

// The about window: the version and the update status.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    title: "About Sentora"
    width: 420
    height: 300
    minimumWidth: width
    maximumWidth: width
    minimumHeight: height
    maximumHeight: height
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
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: window.commands ? qsTr("Version ") + window.commands.versionText : ""
            color: Qt.rgba(1, 1, 1, 0.65)
            font.pixelSize: 13
        }
    }
}
