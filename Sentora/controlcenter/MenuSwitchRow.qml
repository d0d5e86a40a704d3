import QtQuick
import Sentora.ControlCenter
import Sentora.Kit

// A labelled switch: the icon lit in `tint` while on, the title over one line of explanation.
// It shows `checked` and asks for the other value through `toggled`.
Item {
    id: row

    property string symbol
    property string title
    property string subtitle
    property color tint: Theme.accent
    property bool checked: false
    property bool snapshot: false
    signal toggled(bool on)

    implicitHeight: Math.max(28, texts.implicitHeight)
    opacity: enabled ? 1 : 0.5

    GlassIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.symbol
        size: 28
        tint: row.checked ? row.tint : Theme.accentSoft
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: toggle.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text { text: row.title; color: Theme.textPrimary; font: AppFont.font(14, 500) }
        Text {
            width: parent.width
            text: row.subtitle
            elide: Text.ElideRight
            color: Theme.textTertiary
            font: AppFont.font(11)
        }
    }
    SnapshotStandIn {
        id: toggle
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        live: Component {
            KestSwitch {
                text: row.title
                labelHidden: true
                tint: row.tint
                checked: row.checked
                enabled: row.enabled
                onToggled: on => row.toggled(on)
            }
        }
        still: Component { SwitchDrawing { on: row.checked; tint: row.tint } }
    }
}
