import QtQuick
import Sentora

// The main window's content: the sidebar and the selected page.
Item {
    id: content

    required property AppModel model

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sentora"
            color: "white"
            font.pixelSize: 34
            font.weight: Font.Bold
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: content.model.linkConnected ? qsTr("Connected to the filter") : qsTr("Waiting for the filter…")
            color: Qt.rgba(1, 1, 1, 0.65)
            font.pixelSize: 15
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: content.model.alert.length > 0
            width: Math.min(implicitWidth, content.width - 80)
            text: content.model.alert
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#F59E0B"
            font.pixelSize: 13
        }
    }
}
