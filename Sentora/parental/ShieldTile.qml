import QtQuick
import QtQuick.Controls
import Sentora.Kit

// One content shield's tile: its glowing icon and switch, its name and what it blocks, and while
// it is on how many connections it blocked and the state of its list. The switch only asks
// (`toggled`); the tile follows the service's state.
GlowOutline {
    id: tile

    // A row of ParentalPageState.tiles.
    required property var shield
    signal toggled(bool on)

    radius: 16
    active: tile.shield.on
    implicitHeight: Math.max(150, column.implicitHeight + 28)
    opacity: enabled ? 1 : 0.55
    Accessible.role: Accessible.Grouping
    Accessible.name: tile.shield.name
    Accessible.selected: tile.shield.on

    Column {
        id: column
        x: 14
        y: 14
        width: tile.width - 28
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(icon.height, toggle.height)
            MatteGlowIcon {
                id: icon
                symbol: tile.shield.symbol
                color: tile.shield.glow
                size: 36
                on: tile.shield.on
            }
            KestSwitch {
                id: toggle
                anchors.right: parent.right
                text: tile.shield.name
                labelHidden: true
                tint: Theme.accent
                checked: tile.shield.on
                enabled: tile.enabled
                onToggled: on => tile.toggled(on)
            }
        }
        Text {
            width: parent.width
            text: tile.shield.name
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font: AppFont.font(14, 500)
        }
        Text {
            width: parent.width
            text: tile.shield.blurb
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
        Text {
            visible: text !== ""
            width: parent.width
            text: tile.shield.blocked
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
        Row {
            visible: tile.shield.list !== ""
            width: parent.width
            spacing: 6
            BusyIndicator {
                visible: tile.shield.spinner
                running: visible
                width: 14
                height: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                width: parent.width - (tile.shield.spinner ? 20 : 0)
                text: tile.shield.list
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textTertiary
                font: AppFont.font(12)
            }
        }
        Text {
            visible: tile.shield.failedNote
            width: parent.width
            text: qsTr("Last update failed; the previous list is still in use.")
            wrapMode: Text.Wrap
            color: Theme.warning
            font: AppFont.font(12)
        }
    }
}
