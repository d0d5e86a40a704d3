import QtQuick
import Sentora.Kit
import Sentora.Setup

// How far the guide has come: a shield tile, the count and what is left, and a bar.
GlassSurface {
    id: card

    property bool complete: false
    property double fraction: 0
    property string title
    property string detail

    readonly property color first: complete ? Qt.rgba(52 / 255, 211 / 255, 153 / 255, 1)
                                            : Qt.rgba(124 / 255, 58 / 255, 237 / 255, 1)
    readonly property color second: complete ? Qt.rgba(52 / 255, 211 / 255, 153 / 255, 0.7)
                                             : Qt.rgba(167 / 255, 139 / 255, 250 / 255, 1)

    radius: 20
    implicitHeight: row.implicitHeight + 48
    Accessible.role: Accessible.StaticText
    Accessible.name: card.title + ". " + card.detail

    Row {
        id: row
        x: 24
        y: 24
        width: card.width - 48
        spacing: 16

        GlassIcon {
            objectName: "progressIcon"
            symbol: card.complete ? "checkmark.shield" : "shield.lefthalf.filled"
            size: 44
            tint: card.complete ? Qt.rgba(52 / 255, 211 / 255, 153 / 255, 1) : Qt.rgba(251 / 255, 191 / 255, 36 / 255, 1)
            anchors.verticalCenter: parent.verticalCenter
        }
        Column {
            width: row.width - 60
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: "progressTitle"
                text: card.title
                color: "white"
                font: AppFont.font(17, 600)
            }
            Text {
                width: parent.width
                text: card.detail
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.65)
                font: AppFont.font(14)
            }
            Item {
                width: parent.width
                height: 10
                Rectangle {
                    y: 4
                    width: parent.width
                    height: 6
                    radius: 3
                    color: Qt.rgba(1, 1, 1, 0.10)
                }
                Rectangle {
                    objectName: "progressFill"
                    y: 4
                    width: Math.max(6, parent.width * card.fraction)
                    height: 6
                    radius: 3
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: card.first }
                        GradientStop { position: 1; color: card.second }
                    }
                    Behavior on width {
                        enabled: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
                        NumberAnimation { duration: 400; easing.type: Easing.OutQuad }
                    }
                }
            }
        }
    }
}
