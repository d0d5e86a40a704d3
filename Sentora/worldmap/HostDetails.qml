import QtQuick
import Sentora.Kit

// A card's details: labels in a column beside their values.
Grid {
    id: grid

    property var rows: []
    property real valueWidth: 200

    columns: 2
    columnSpacing: 10
    rowSpacing: 3
    topPadding: 4

    Repeater {
        model: grid.rows.length * 2
        delegate: Text {
            readonly property var entry: grid.rows[Math.floor(index / 2)]
            readonly property bool isLabel: index % 2 === 0
            width: isLabel ? implicitWidth : grid.valueWidth
            text: isLabel ? entry.label : entry.value
            textFormat: Text.PlainText
            wrapMode: isLabel ? Text.NoWrap : Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: isLabel ? Theme.textTertiary : Theme.textPrimary
            font: AppFont.font(12)
        }
    }
}
