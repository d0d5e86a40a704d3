import QtQuick
import QtQuick.Controls
import Sentora.Kit

// One remedy of a capture row's "Stop it" menu: its symbol and its words.
MenuItem {
    id: entry

    property string symbol

    implicitHeight: 28
    implicitWidth: Math.max(200, row.implicitWidth + 20)
    contentItem: Row {
        id: row
        leftPadding: 6
        spacing: 8
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: entry.symbol
            pointSize: 12
            color: Theme.textPrimary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: entry.text
            textFormat: Text.PlainText
            font: AppFont.font(13)
            color: Theme.textPrimary
        }
    }
    background: Rectangle {
        radius: 5
        color: entry.highlighted ? Theme.accent : "transparent"
    }
}
