import QtQuick
import QtQuick.Controls
import Sentora

// The last seven days by weekday (Sunday first) and hour, each cell shaded by its bytes against
// the busiest hour, with the weekday, hour and amount in its tooltip.
Column {
    id: map

    required property HomeState state

    spacing: 10

    CardTitle {
        text: qsTr("Activity this week")
        symbol: "square.grid.3x3.fill"
    }
    Column {
        id: grid
        width: parent.width
        spacing: 3
        readonly property real cellWidth: Math.max(2, (width - 30 - 3 - 23 * 3) / 24)

        Repeater {
            model: 7
            delegate: Row {
                id: weekRow
                required property int index
                spacing: 3
                Text {
                    width: 30
                    anchors.verticalCenter: parent.verticalCenter
                    text: map.state.weekdays[weekRow.index]
                    font: AppFont.textStyle("caption2")
                    color: Theme.textTertiary
                }
                Repeater {
                    model: 24
                    delegate: Rectangle {
                        id: cell
                        required property int index
                        readonly property var look: map.state.heatCells[weekRow.index * 24 + index] || ({})
                        width: grid.cellWidth
                        height: 14
                        radius: 3
                        color: look.tone ? Theme[look.tone] : "white"
                        opacity: look.tone ? look.opacity : 0.05
                        HoverHandler {
                            id: hover
                            enabled: !KitEnvironment.snapshotMode
                        }
                        ToolTip.visible: hover.hovered
                        ToolTip.text: look.tooltip || ""
                    }
                }
            }
        }
    }
    Item {
        width: parent.width
        height: marks.implicitHeight
        Text {
            id: marks
            x: 33
            text: map.state.hourMarks[0] || ""
            font: AppFont.textStyle("caption2")
            color: Theme.textTertiary
        }
        Text {
            x: 33 + (parent.width - 33 - width) / 2
            text: map.state.hourMarks[1] || ""
            font: AppFont.textStyle("caption2")
            color: Theme.textTertiary
        }
        Text {
            anchors.right: parent.right
            text: map.state.hourMarks[2] || ""
            font: AppFont.textStyle("caption2")
            color: Theme.textTertiary
        }
    }
}
