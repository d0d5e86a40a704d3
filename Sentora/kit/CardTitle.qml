import QtQuick
import Sentora.Kit

// A card's heading: an optional symbol in pale violet, then the title.
Row {
    id: title

    property string text
    property string symbol

    spacing: 6

    Symbol {
        visible: title.symbol !== ""
        anchors.verticalCenter: parent.verticalCenter
        symbol: title.symbol
        pointSize: 17
        color: Theme.accentPale
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: title.text
        color: Theme.textPrimary
        font: AppFont.font(17, 600)
    }
}
