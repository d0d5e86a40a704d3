import QtQuick
import Sentora.Kit

// One setting line: a glass symbol, the setting's name with a plain sentence under it, and the
// control that changes it at the trailing edge. The sentence wraps at its full height.
Item {
    id: row

    property string symbol
    property string title
    property string sentence
    default property alias control: slot.data

    implicitHeight: Math.max(icon.height, texts.implicitHeight, slot.childrenRect.height) + 24
    Accessible.role: Accessible.Grouping
    Accessible.name: row.title

    GlassIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.symbol
        size: 30
        tint: Theme.accentSoft
    }
    Column {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        x: icon.width + 14
        width: row.width - x - 12 - slot.width - 14
        spacing: 2

        Text {
            width: parent.width
            text: row.title
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font: AppFont.font(14, 500)
        }
        Text {
            width: parent.width
            text: row.sentence
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
    Item {
        id: slot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
