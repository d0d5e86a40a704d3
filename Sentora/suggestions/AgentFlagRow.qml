import QtQuick
import Sentora.Kit

// One flag an AI agent raised: the assistant's account of it (else the standard sentence), how
// much it sent and when, and the two answers, approval and blocking, in the order the flag asks.
Item {
    id: row

    // symbol, danger, text, status, approveTitle, blockTitle and approveFirst, as the page makes them.
    property var flag: ({})

    signal approve()
    signal block()

    implicitHeight: Math.max(symbol.implicitHeight, column.implicitHeight) + 12

    Symbol {
        id: symbol
        y: 6
        width: 22
        symbol: row.flag.symbol || ""
        pointSize: 15
        color: row.flag.danger ? Theme.danger : Theme.warning
    }
    Column {
        id: column
        x: 30
        y: 6
        width: row.width - x
        spacing: 4
        Text {
            width: parent.width
            text: row.flag.text || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font: AppFont.font(12)
        }
        Text {
            width: parent.width
            text: row.flag.status || ""
            textFormat: Text.PlainText
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
        Row {
            topPadding: 2
            spacing: 8
            layoutDirection: row.flag.approveFirst ? Qt.LeftToRight : Qt.RightToLeft
            ActionButton {
                objectName: "flagApprove"
                primary: false
                compact: true
                text: row.flag.approveTitle || ""
                onClicked: row.approve()
            }
            ActionButton {
                objectName: "flagBlock"
                primary: false
                compact: true
                destructive: true
                text: row.flag.blockTitle || ""
                onClicked: row.block()
            }
        }
    }
}
