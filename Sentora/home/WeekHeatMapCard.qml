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
            Grid {
                columns: 24
                spacing: cells.spacing
                Repeater {
                    model: map.state.heatCells
                    delegate: Item {
                        required property string tooltip
                        width: cells.cellWidth
                        height: grid.cellHeight
                        HoverHandler {
                            id: hover
                            enabled: !KitEnvironment.snapshotMode
                        }
                        ToolTip.visible: hover.hovered
                        ToolTip.text: tooltip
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
