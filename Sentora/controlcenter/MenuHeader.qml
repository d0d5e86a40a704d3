import QtQuick
import Sentora.ControlCenter
import Sentora.Kit

// The panel's top line: the mascot, the wordmark over the status chip, and the security score.
Item {
    id: header

    // The name of the mascot picture.
    property string mascot: "Mascot"
    property string statusTitle
    // A Theme colour's name.
    property string statusTone: "success"
    property string scoreText

    readonly property color statusColor: Theme[statusTone]
    implicitHeight: Math.max(42, titles.implicitHeight, score.implicitHeight)

    Item {
        id: mascotFrame
        width: 30
        height: 30
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
        MascotGlowDrawing {
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            picture: header.mascot
            glowColor: Qt.alpha(Theme.accent, 0.6)
            glowRadius: 6
        }
    }

    Column {
        id: titles
        anchors.left: mascotFrame.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            text: "Vigila"
            color: Theme.textPrimary
            font: AppFont.stencil(16)
        }
        Rectangle {
            implicitWidth: chipRow.implicitWidth + 18
            implicitHeight: chipRow.implicitHeight + 8
            radius: height / 2
            color: Qt.alpha(header.statusColor, 0.14)
            border.color: Qt.alpha(header.statusColor, 0.35)
            border.width: 0.75
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 6
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 7
                    height: 7
                    // The software renderer draws no effects: there the dot shows without its glow.
                    RectangleGlow {
                        visible: !KitEnvironment.plainGlass
                        anchors.fill: parent
                        glowRadius: 3
                        cornerRadius: 3.5 + glowRadius
                        color: header.statusColor
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 3.5
                        color: header.statusColor
                    }
                }
                Text {
                    text: header.statusTitle
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font: AppFont.font(11, 500)
                }
            }
        }
    }

    Column {
        id: score
        visible: header.scoreText !== ""
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("Security score %1").arg(header.scoreText)
        Text {
            anchors.right: parent.right
            text: header.scoreText
            color: Theme.textPrimary
            font: AppFont.font(24, 600, "", "number")
        }
        Text {
            anchors.right: parent.right
            text: qsTr("Security score")
            color: Theme.textTertiary
            font: AppFont.font(10)
        }
    }
}
