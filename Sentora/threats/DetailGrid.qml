import QtQuick
import Sentora.Kit

// Label and value rows in two columns; the values can be selected and wrap.
Grid {
    id: grid

    // {label, value} per row.
    property var rows: []
    property real labelWidth: 140

    columns: 2
    columnSpacing: 12
    rowSpacing: 6

    Repeater {
        model: grid.rows.length * 2
        delegate: TextEdit {
            required property int index
            readonly property var row: grid.rows[Math.floor(index / 2)]
            readonly property bool isLabel: index % 2 === 0
            width: isLabel ? grid.labelWidth : Math.max(0, grid.width - grid.labelWidth - grid.columnSpacing)
            readOnly: true
            selectByMouse: !isLabel
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: isLabel ? row.label : row.value
            color: isLabel ? Theme.textTertiary : Theme.textPrimary
            font: AppFont.font(isLabel ? 12 : 14, 400)
        }
    }
}
