import QtQuick
import Sentora.Kit

// The level and score of a risk report as a tinted capsule.
Item {
    id: pill

    // "Suspicious combination · 62" and the level's tint, as the state gives them.
    property string text
    property color tint: Theme.success

    implicitWidth: label.implicitWidth + 16
    implicitHeight: label.implicitHeight + 6

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(pill.tint.r, pill.tint.g, pill.tint.b, 0.14)
        border.width: 0.75
        border.color: Qt.rgba(pill.tint.r, pill.tint.g, pill.tint.b, 0.35)
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: pill.text
        textFormat: Text.PlainText
        color: pill.tint
        font: AppFont.font(11, 600)
    }
}
