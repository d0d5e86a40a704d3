import QtQuick
import Sentora.Kit

// A feature tile on the glass plate: a glass icon, an optional tag chip in the top-trailing
// corner, a title and a description. The card is no button; `action` (a function without
// arguments) is reached through the tag only.
GlassSurface {
    id: card

    property string symbol
    property string title
    property string text
    property string tag
    property color tint: Theme.accent
    property var action: null

    radius: Theme.featureCardRadius
    implicitWidth: column.implicitWidth + 32
    implicitHeight: column.implicitHeight + 32

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10

        Item {
            width: parent.width
            implicitHeight: Math.max(glass.height, tagChip.visible ? tagChip.height : 0)
            GlassIcon {
                id: glass
                symbol: card.symbol
                size: 32
                tint: card.tint
            }
            Chip {
                id: tagChip
                objectName: "featureTag"
                visible: card.tag !== ""
                anchors.right: parent.right
                title: card.tag
                action: card.action
            }
        }
        Text {
            width: parent.width
            text: card.title
            // Suggestions put app and host names here.
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font: AppFont.font(14, 500)
        }
        Text {
            width: parent.width
            text: card.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
    }
}
