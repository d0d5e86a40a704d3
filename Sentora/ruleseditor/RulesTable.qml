import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos
import Sentora.RulesEditor

// The expert table: a column for every technical property of a rule, in the user's order and
// widths, sorted by the titles; a click selects, Ctrl and Shift add, a double-click edits, a
// right-click opens the rule menu and Delete asks to delete the selection.
Item {
    id: table

    property RulesPageState pageState
    property LogoStore logos
    signal menuRequested(string id)
    clip: true
    readonly property var columns: pageState ? pageState.columns : []
    readonly property real totalWidth: columns.reduce((sum, column) => sum + column.width, 0)

    onWidthChanged: if (pageState) pageState.setTableWidth(width - 12)
    Component.onCompleted: if (pageState) pageState.setTableWidth(width - 12)

    TableHeader {
        id: headerRow
        x: 6 - rows.contentX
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
    Rectangle {
        anchors.top: headerRow.bottom
        x: 6
        width: parent.width - 12
        height: 1
        color: Theme.hairline
    }

    ListView {
        id: rows
        objectName: "rulesTableRows"
        anchors.top: headerRow.bottom
        anchors.topMargin: 2
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        clip: true
        reuseItems: true
        focus: true
        activeFocusOnTab: true
        contentWidth: Math.max(width, table.totalWidth)
        flickableDirection: Flickable.AutoFlickDirection
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.horizontal: ScrollBar {}
        ScrollBar.vertical: ScrollBar {}
        model: table.pageState ? table.pageState.table : null
        Keys.onDeletePressed: table.pageState.requestDeleteSelection()
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Backspace) {
                table.pageState.requestDeleteSelection()
                event.accepted = true
            }
        }
        delegate: Item {
            id: tableLine
            required property var line
            required property bool selected
            width: rows.contentWidth
            height: 30

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: tableLine.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.32)
                     : lineHover.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
            }
            HoverHandler {
                id: lineHover
                enabled: !KitEnvironment.snapshotMode
            }
            TapHandler {
                acceptedModifiers: Qt.NoModifier
                onTapped: {
                    rows.forceActiveFocus()
                    table.pageState.select(tableLine.line.id, "plain")
                }
                onDoubleTapped: table.pageState.editTarget(tableLine.line.id)
            }
            TapHandler {
                acceptedModifiers: Qt.ControlModifier
                onTapped: table.pageState.select(tableLine.line.id, "toggle")
            }
            TapHandler {
                acceptedModifiers: Qt.ShiftModifier
                onTapped: table.pageState.select(tableLine.line.id, "extend")
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: table.menuRequested(tableLine.line.id)
            }
            Row {
                anchors.fill: parent
                Repeater {
                    model: table.columns
                    delegate: RulesTableCell {
                        required property var modelData
                        width: modelData.width
                        height: tableLine.height
                        column: modelData.id
                        line: tableLine.line
                        logos: table.logos
                        pageState: table.pageState
                    }
                }
            }
        }
    }
}
