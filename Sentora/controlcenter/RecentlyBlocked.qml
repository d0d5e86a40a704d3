import QtQuick
import Sentora.ControlCenter
import Sentora.Kit
import Sentora.Logos

// The newest blocked destinations, each with a one-click allow that turns into "Allowed".
GlassSurface {
    id: card

    // Maps of app, path, destination, allowed, help (ControlCenterState.recent).
    property var rows: []
    property var logos: null
    // The most rows it lists: their room is kept from the first, so the cards below stay put.
    property int slots: 4
    readonly property real rowHeight: 20
    signal allow(int row)

    radius: 14
    implicitHeight: column.implicitHeight + 24

    Column {
        id: column
        x: 12
        y: 12
        width: card.width - 24
        spacing: 6

        Text {
            text: qsTr("Recently blocked")
            color: Theme.textTertiary
            font: AppFont.font(12, 500)
        }
        Repeater {
            model: card.rows
            delegate: Item {
                required property var modelData
                required property int index
                width: column.width
                implicitHeight: card.rowHeight

                LogoImage {
                    id: appIcon
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    store: card.logos
                    appPath: modelData.path
                }
                Text {
                    id: appName
                    anchors.left: appIcon.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, (parent.width - trailing.width) / 2)
                    text: modelData.app
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font: AppFont.font(12, 500)
                }
                Symbol {
                    id: arrow
                    anchors.left: appName.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "arrow.forward"
                    pointSize: 9
                    color: Theme.textTertiary
                }
                Text {
                    anchors.left: arrow.right
                    anchors.leftMargin: 8
                    anchors.right: trailing.left
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.destination
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textSecondary
                    font: AppFont.font(12)
                }
                Item {
                    id: trailing
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: modelData.allowed ? allowedMark.implicitWidth : allowButton.implicitWidth
                    implicitHeight: modelData.allowed ? allowedMark.implicitHeight : allowButton.implicitHeight
                    width: implicitWidth
                    height: implicitHeight

                    Row {
                        id: allowedMark
                        visible: modelData.allowed
                        opacity: visible ? 1 : 0
                        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutQuad } }
                        spacing: 3
                        Symbol { anchors.verticalCenter: parent.verticalCenter; symbol: "checkmark.circle.fill"; pointSize: 10; color: Theme.success }
                        Text { text: qsTr("Allowed"); color: Theme.success; font: AppFont.font(10, 600) }
                    }
                    Rectangle {
                        id: allowButton
                        visible: !modelData.allowed
                        implicitWidth: allowText.implicitWidth + 18
                        implicitHeight: allowText.implicitHeight + 6
                        radius: height / 2
                        color: Qt.alpha(Theme.success, 0.16)
                        border.color: Qt.alpha(Theme.success, 0.45)
                        border.width: 0.8
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.help
                        Text {
                            id: allowText
                            anchors.centerIn: parent
                            text: qsTr("Allow")
                            color: Theme.success
                            font: AppFont.font(10, 600)
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            hoverEnabled: true
                            onClicked: card.allow(index)
                        }
                    }
                }
            }
        }
        // The room of the rows still to come.
        Item {
            width: 1
            height: Math.max(0, card.slots - card.rows.length) * (card.rowHeight + column.spacing)
        }
    }
}
