import QtQuick
import Sentora.Kit

// The small violet capsule that says "Here", with an arrow to the control below it.
Item {
    id: badge

    implicitWidth: row.implicitWidth + 16
    implicitHeight: row.implicitHeight + 8
    width: implicitWidth
    height: implicitHeight

    RectangleGlow {
        anchors.fill: capsule
        glowRadius: 6
        spread: 0
        cornerRadius: capsule.radius + glowRadius
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.6)
    }
    Rectangle {
        id: capsule
        anchors.fill: parent
        radius: height / 2
        color: Theme.accent
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "arrow.down.left"
            pointSize: 10
            color: Theme.textPrimary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Here")
            color: Theme.textPrimary
            font: AppFont.font(11, 600)
        }
    }
}
