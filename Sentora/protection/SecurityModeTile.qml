import QtQuick
import Sentora.Kit
import Sentora.Protection

// One security mode of the "Where are you?" grid: its glass symbol, name and description, a
// check mark while it is the mode in force. A click anywhere on it asks for the mode; the tile
// never selects itself. It lightens slightly under the pointer unless it is the selected one.
Item {
    id: tile

    property string symbol
    property string title
    property string text
    property color tint: Theme.accent
    property bool selected: false
    signal activated()

    implicitHeight: Math.max(150, column.implicitHeight + 28)
    Accessible.role: Accessible.Button
    Accessible.name: tile.title
    Accessible.description: tile.text
    Accessible.selected: tile.selected
    Accessible.onPressAction: if (tile.enabled) tile.activated()

    GlowOutline {
        anchors.fill: parent
        radius: 16
        active: tile.selected
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "white"
        opacity: hover.hovered && !tile.selected && tile.enabled ? 0.04 : 0
    }
    Column {
        id: column
        x: 14
        y: 14
        width: tile.width - 28
        spacing: 10

        Item {
            width: parent.width
            height: icon.height
            GlassIcon {
                id: icon
                symbol: tile.symbol
                size: 36
                tint: tile.tint
            }
            Symbol {
                visible: tile.selected
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                symbol: "checkmark.circle.fill"
                pointSize: 16
                color: Theme.accentPale
                Accessible.ignored: true
            }
        }
        Text {
            width: parent.width
            text: tile.title
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font: AppFont.font(14, 500)
        }
        Text {
            width: parent.width
            text: tile.text
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
    }
    HoverHandler {
        id: hover
        enabled: !KitEnvironment.snapshotMode
    }
    MouseArea {
        anchors.fill: parent
        enabled: tile.enabled && !KitEnvironment.snapshotMode
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.activated()
    }
}
