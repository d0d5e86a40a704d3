import QtQuick
import Sentora.Kit
import Sentora.RulesEditor

// One question of the rule editor: its title, an optional sentence under it, then its controls,
// on a glass card as wide as the form.
Item {
    id: card

    property string title
    property string sentence
    default property alias controls: holder.data

    implicitHeight: column.implicitHeight + 32

    GlassSurface {
        anchors.fill: parent
        radius: 16
    }
    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 10
        Column {
            width: parent.width
            spacing: 2
            Text {
                text: card.title
                color: "white"
                font: AppFont.font(14, 500)
            }
            Text {
                visible: card.sentence !== ""
                width: parent.width
                text: card.sentence
                wrapMode: Text.Wrap
                color: Qt.rgba(1, 1, 1, 0.55)
                font: AppFont.font(12, 400)
            }
        }
        Item {
            id: holder
            width: parent.width
            height: childrenRect.height
        }
    }
}
