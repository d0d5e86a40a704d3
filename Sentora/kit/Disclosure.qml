import QtQuick
import Sentora.Kit

// A closed-at-first group: a small chevron and `title` in the secondary 12-point style; a click
// opens it to show its children below, 4 points down, and closes it again.
Column {
    id: disclosure

    property string title
    property bool expanded: false
    default property alias details: body.data

    width: parent ? parent.width : implicitWidth
    spacing: 4

    Item {
        objectName: "disclosureHeader"
        width: header.implicitWidth
        height: header.implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: disclosure.title
        Accessible.onPressAction: disclosure.expanded = !disclosure.expanded
        Row {
            id: header
            spacing: 4
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.right"
                pointSize: 9
                color: Theme.textSecondary
                rotation: disclosure.expanded ? 90 : 0
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: disclosure.title
                color: Theme.textSecondary
                font: AppFont.font(12)
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: disclosure.expanded = !disclosure.expanded
        }
    }
    Column {
        id: body
        visible: disclosure.expanded
        width: parent.width
        spacing: 4
    }
}
