import QtQuick
import QtQuick.Controls
import Sentora.Kit

// A glass symbol in its status colour and a one-line title. `compact` (set by a container that
// is short of room) leaves only the symbol and shows the title as a tooltip instead; the chip
// is read out by its title either way. The title takes the caller's `font` and `color`.
Item {
    id: chip

    property string symbol
    property string title
    property color status: Theme.accent
    property bool compact: false
    property font font: AppFont.textStyle("body")
    property color color: Theme.textPrimary

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: title

    Row {
        id: row
        spacing: 8
        GlassIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: chip.symbol
            size: 26
            tint: chip.status
        }
        Text {
            visible: !chip.compact
            anchors.verticalCenter: parent.verticalCenter
            text: chip.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            font: chip.font
            color: chip.color
        }
    }
    HoverHandler {
        id: hover
        enabled: chip.compact
    }
    ToolTip.visible: chip.compact && hover.hovered && chip.title !== ""
    ToolTip.text: chip.title
}
