import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Connections
import Sentora.Kit

// The Activity table: the shown columns in the user's order and widths, sorted by header
// clicks; the header's menu shows and hides columns, dragging a header's edge resizes it and
// dragging a header moves it (the kit's TableHeader).
Item {
    id: table

    property ActivityPageState pageState
    property ConnectionStore connections
    property int beat: 0
    // A right-click on a row: the page opens the host menu for it (and the selection).
    signal menuRequested(string appKey, string remote)
    clip: true
    readonly property var columns: pageState ? pageState.columns : []
    readonly property real totalWidth: columns.reduce((sum, column) => sum + column.width, 0)
    // The columns narrow to the room between the table's margins where they can.
    onWidthChanged: if (pageState) pageState.setTableWidth(width - 16)
    onPageStateChanged: if (pageState) pageState.setTableWidth(width - 16)

    GlassSurface {
        anchors.fill: parent
        radius: 16
        overBackdrop: true
    }

    TableHeader {
        id: headerRow
        x: 8 - rows.contentX
        y: 6
        columns: table.columns
        allColumns: table.pageState ? table.pageState.allColumns : []
        sortColumn: table.pageState ? table.pageState.sortColumn : ""
        sortAscending: table.pageState ? table.pageState.sortAscending : true
        onSortRequested: column => table.pageState.sortBy(column)
        onShownRequested: (column, shown) => table.pageState.setColumnShown(column, shown)
        onMoveRequested: (column, position) => table.pageState.moveColumn(column, position)
        onResizeRequested: (column, width) => table.pageState.resizeColumn(column, width)
    }

    ListView {
        id: rows
        objectName: "activityTableRows"
        anchors.top: headerRow.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        anchors.bottomMargin: 6
        clip: true
        reuseItems: true
        contentWidth: Math.max(width, table.totalWidth)
        flickableDirection: Flickable.AutoFlickDirection
        // Where the columns' least widths do not fit, the bar stays, so the columns past the
        // edge are not lost from sight; where they fit there is none (a bar that could show
        // would fade out after every resize, and a still picture would catch it).
        ScrollBar.horizontal: ScrollBar {
            policy: rows.contentWidth > rows.width + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        model: table.pageState ? table.pageState.table : null
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        // One hover for the whole table: a handler in each row heard that rows had moved under
        // the pointer only after the frame that moved them, and drew one more.
        HoverHandler { id: rowHover }
        delegate: Item {
            id: line
            required property var row
            required property bool selected
            readonly property real pointerY: rowHover.point.position.y + rows.contentY - y
            readonly property bool hovered: rowHover.hovered && pointerY >= 0 && pointerY < height
            width: rows.contentWidth
            height: 34

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: line.selected ? Qt.rgba(0.545, 0.361, 0.965, 0.32)
                     : line.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
            }
            // A click selects the row, Ctrl+click adds or removes it, Shift+click selects a run.
            TapHandler {
                acceptedModifiers: Qt.NoModifier
                onTapped: table.pageState.select(line.row.appKey, line.row.remote, "only")
            }
            TapHandler {
                acceptedModifiers: Qt.ControlModifier
                onTapped: table.pageState.select(line.row.appKey, line.row.remote, "toggle")
            }
            TapHandler {
                acceptedModifiers: Qt.ShiftModifier
                onTapped: table.pageState.select(line.row.appKey, line.row.remote, "extend")
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: table.menuRequested(line.row.appKey, line.row.remote)
            }
            Row {
                anchors.fill: parent
                Repeater {
                    model: table.columns
                    delegate: ActivityTableCell {
                        required property var modelData
                        width: modelData.width
                        height: line.height
                        column: modelData.id
                        row: line.row
                        connections: table.connections
                        beat: table.beat
                    }
                }
            }
        }
    }
}
