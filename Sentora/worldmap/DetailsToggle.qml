import QtQuick
import Sentora.Kit

// A "Details" line that opens and closes what follows it.
Row {
    id: row

    property string title
    property bool open: false
    signal activated()

    spacing: 4
    Symbol {
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.open ? "chevron.down" : "chevron.right"
        pointSize: 9
        color: Theme.textSecondary
    }
    Text {
        text: row.title
        color: Theme.textSecondary
        font: AppFont.font(12, 500)
    }
    TapHandler { onTapped: row.activated() }
}
