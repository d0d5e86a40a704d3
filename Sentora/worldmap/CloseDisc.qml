import QtQuick
import Sentora.Kit

// A card's close button: a cross on a faint disc.
Item {
    id: disc

    signal clicked()

    width: 22
    height: 22
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Close")

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.faint
    }
    Symbol {
        anchors.centerIn: parent
        symbol: "xmark"
        pointSize: 10
        color: Theme.textSecondary
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: disc.clicked()
    }
}
