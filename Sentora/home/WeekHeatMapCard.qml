import QtQuick
import QtQuick.Controls
import Sentora.Home
import Sentora.Kit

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
    Row {
        id: grid
        width: parent.width
        spacing: 3
        readonly property real cellHeight: 14

        Column {
            spacing: 3
            Repeater {
                model: map.state.weekdays
                delegate: Text {
                    required property string modelData
                    width: 30
                    height: grid.cellHeight
                    verticalAlignment: Text.AlignVCenter
                    text: modelData
                    font: AppFont.textStyle("caption2")
                    color: Theme.textTertiary
                }
            }
        }
        Item {
            width: grid.width - 30 - grid.spacing
            height: cells.height

            // The cells in one picture; the grid above it only answers the pointer.
            WeekHeatMapDrawing {
                id: cells
                width: parent.width
                height: 7 * grid.cellHeight + 6 * spacing
                cells: map.state.heatCells
                cellHeight: grid.cellHeight
                spacing: 3
                radius: 3
            }
            // One handler for the whole grid rather than one per cell (168 of them, made before
            // the first frame): the tooltip stands over the pointer's cell, as a cell's own would.
            HoverHandler {
                id: hover
                enabled: !KitEnvironment.snapshotMode
            }
            Item {
                id: pointedCell
                readonly property real columnStep: cells.cellWidth + cells.spacing
                readonly property real rowStep: grid.cellHeight + cells.spacing
                readonly property point pointer: hover.point.position
                readonly property int column: Math.floor(pointer.x / columnStep)
                readonly property int row: Math.floor(pointer.y / rowStep)
                // Over a cell, not the gap beside it.
                readonly property bool onCell: hover.hovered && column >= 0 && column < 24 && row >= 0 && row < 7 &&
                                               pointer.x - column * columnStep < cells.cellWidth &&
                                               pointer.y - row * rowStep < grid.cellHeight
                // Moves on when the cells' texts change under the pointer.
                property int revision: 0

                x: column * columnStep
                y: row * rowStep
                width: cells.cellWidth
                height: grid.cellHeight
                ToolTip.visible: onCell
                ToolTip.text: {
                    revision
                    return onCell ? map.state.heatCells.tooltip(row * 24 + column) : ""
                }

                Connections {
                    target: map.state.heatCells
                    function onDataChanged() { pointedCell.revision++ }
                    function onModelReset() { pointedCell.revision++ }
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
