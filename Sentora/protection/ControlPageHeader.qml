import QtQuick
import Sentora.Kit
import Sentora.Mascot
import Sentora.Protection

// The head of a control page: the page's mascot picture (its glass symbol when it has none), then
// its title over one sentence.
Item {
    id: header

    property string symbol
    property string title
    property string sentence
    // The mascot picture's name, as "MascotProtection"; empty for the glass symbol.
    property string mascot

    implicitHeight: row.implicitHeight

    Row {
        id: row
        width: header.width
        spacing: 16

        Loader {
            id: leading
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: header.mascot ? picture : glassSymbol
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - leading.width - parent.spacing
            spacing: 4
            Text {
                width: parent.width
                text: header.title
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font: AppFont.font(28, 600)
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

    Component {
        id: picture
        MascotPicture {
            height: 72
            picture: header.mascot
        }
    }
    Component {
        id: glassSymbol
        GlassIcon {
            symbol: header.symbol
            size: 48
            tint: Theme.accentSoft
        }
    }
}
