import QtQuick
import QtQuick.Controls
import Sentora.Kit

// The header of a table whose columns the user arranges: a click on a title sorts by it (again
// turns the order round), a right-click opens the menu that shows and hides columns, dragging a
// title moves its column and dragging its right edge resizes it. `columns` are the shown ones
// ({id, title, width, sortable}), `allColumns` every one ({id, title, shown}); the table's state
// decides, through the signals, what each gesture changes.
Row {
    id: header

    property var columns: []
    property var allColumns: []
    property string sortColumn
    property bool sortAscending: true
    signal sortRequested(string column)
    signal shownRequested(string column, bool shown)
    signal moveRequested(string column, int position)
    signal resizeRequested(string column, real width)

    height: 30

    Repeater {
        model: header.columns
        delegate: Item {
            id: headerCell
            required property var modelData
            required property int index
            width: modelData.width
            height: header.height

            Text {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                // The sort chevron's room only where it shows: narrow columns keep their titles.
                width: parent.width - 10 - (header.sortColumn === headerCell.modelData.id ? 14 : 0)
                text: headerCell.modelData.title
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.65)
                font: AppFont.font(12, 600)
            }
            Symbol {
                visible: header.sortColumn === headerCell.modelData.id
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                symbol: header.sortAscending ? "chevron.up" : "chevron.down"
                pointSize: 9
                color: Qt.rgba(1, 1, 1, 0.55)
            }
            TapHandler {
                acceptedButtons: Qt.LeftButton
                onTapped: header.sortRequested(headerCell.modelData.id)
            }
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: columnMenu.popup()
            }
            DragHandler {
                target: null
                xAxis.enabled: true
                yAxis.enabled: false
                onActiveChanged: if (!active) {
                    const steps = Math.round(centroid.scenePosition.x - centroid.scenePressPosition.x) / headerCell.width
                    if (Math.abs(steps) >= 1)
                        header.moveRequested(headerCell.modelData.id, Math.max(0, headerCell.index + Math.round(steps)))
                }
            }
            Rectangle {
                anchors.right: parent.right
                width: 4
                height: parent.height
                color: resize.active ? Theme.accent : "transparent"
                DragHandler {
                    id: resize
                    target: null
                    yAxis.enabled: false
                    property real startWidth: 0
                    onActiveChanged: if (active) startWidth = headerCell.modelData.width
                    onTranslationChanged: if (active) header.resizeRequested(headerCell.modelData.id, startWidth + translation.x)
                }
                HoverHandler { cursorShape: Qt.SplitHCursor }
            }
        }
    }
    Menu {
        id: columnMenu
        Repeater {
            model: header.allColumns
            delegate: MenuItem {
                required property var modelData
                text: modelData.title
                checkable: true
                checked: modelData.shown
                onTriggered: header.shownRequested(modelData.id, !modelData.shown)
            }
        }
    }
}
