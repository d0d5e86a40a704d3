import QtQuick
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Mascot

// The head of a control page: the page's mascot picture (its glass symbol when it has none), then
// its title over one sentence, and at the trailing end the page's own controls, given as children.
// Controls that would leave the sentence too little room go under it instead.
Item {
    id: header

    property string symbol
    property string title
    property string sentence
    // The mascot picture's name, as "MascotProtection"; empty for the glass symbol.
    property string mascot
    default property alias trailing: trailingRow.data

    readonly property bool stacked: trailingRow.implicitWidth > width * 0.4
    implicitHeight: stacked ? Math.max(leading.implicitHeight, texts.implicitHeight + 12 + trailingRow.implicitHeight)
                            : Math.max(leading.implicitHeight, texts.implicitHeight, trailingRow.implicitHeight)

    Loader {
        id: leading
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: header.mascot ? picture : glassSymbol
    }
    Column {
        id: texts
        anchors.left: leading.right
        anchors.leftMargin: 16
        y: header.stacked ? Math.max(0, (header.height - implicitHeight - 12 - trailingRow.implicitHeight) / 2)
                          : (header.height - implicitHeight) / 2
        width: header.stacked || trailingRow.implicitWidth === 0
               ? header.width - x
               : Math.max(0, header.width - trailingRow.implicitWidth - 12 - x)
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
    Row {
        id: trailingRow
        x: header.stacked ? texts.x : header.width - implicitWidth
        y: header.stacked ? texts.y + texts.implicitHeight + 12 : (header.height - implicitHeight) / 2
        spacing: 12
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
