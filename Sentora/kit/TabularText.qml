import QtQuick
import Sentora.Kit

// A line of plain text whose digits each stand in a cell as wide as the font's widest digit, so
// a count that changes keeps its width and moves nothing beside it. Qt here cannot switch a
// font to its tabular figures, and the user's font may have none.
Row {
    id: line

    property string text
    property font font
    property color color

    // Each digit alone, everything between digits in one piece (keeping its kerning).
    readonly property var pieces: text.length > 0 ? text.match(/[0-9]|[^0-9]+/g) : []
    readonly property real digitWidth: {
        let widest = 0
        for (let digit = 0; digit <= 9; ++digit)
            widest = Math.max(widest, metrics.advanceWidth(String(digit)))
        return Math.ceil(widest)
    }

    Accessible.role: Accessible.StaticText
    Accessible.name: text

    FontMetrics {
        id: metrics
        font: line.font
    }

    // By count, not by the pieces themselves: a count that changes keeps its cells and gives only
    // the changed ones their new digit, instead of making every cell again.
    Repeater {
        model: line.pieces.length
        Text {
            required property int index
            readonly property string piece: line.pieces[index] || ""
            readonly property bool digit: piece >= "0" && piece <= "9"
            width: digit ? line.digitWidth : implicitWidth
            horizontalAlignment: Text.AlignHCenter
            text: piece
            textFormat: Text.PlainText
            font: line.font
            color: line.color
            Accessible.ignored: true
        }
    }
}
