import QtQuick
import Sentora

// The head of a control page: its glass symbol, title and one sentence, the mascot at the
// trailing edge.
Item {
    id: header

    property string symbol
    property string title
    property string sentence
    property url mascot

    implicitHeight: Math.max(texts.implicitHeight, orb.height)

    Row {
        id: texts
        anchors.verticalCenter: parent.verticalCenter
        width: header.width - orb.width - 16
        spacing: 14

        GlassIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: header.symbol
            size: 44
            tint: Theme.accentSoft
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 44 - 14
            spacing: 4
            Text {
                width: parent.width
                text: header.title
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font: AppFont.font(28, 700)
            }
            Text {
                width: parent.width
                text: header.sentence
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font: AppFont.font(14)
            }
        }
    }
    MascotOrb {
        id: orb
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        size: 56
        image: header.mascot
    }
}
