import QtQuick
import Sentora.Kit
import Sentora.RulesEditor

// A large choice of the rule editor: a glass icon, a title over an optional line, lit by the
// kit's outline while it is the chosen one. The whole tile takes the click.
GlowOutline {
    id: tile

    property string symbol
    property string title
    property string text
    property color tint: Theme.accent
    property bool selected: false
    signal chosen()

    radius: 12
    active: selected
    implicitHeight: row.implicitHeight + 24
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selected: selected
    Accessible.onPressAction: tile.chosen()

    Row {
        id: row
        x: 12
        y: 12
        width: tile.width - 24
        spacing: 10
        GlassIcon {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            symbol: tile.symbol
            size: 30
            tint: tile.tint
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - icon.width - parent.spacing
            spacing: 1
            Text {
                text: tile.title
                color: "white"
                font: AppFont.font(14, 500)
            }
            Text {
                visible: tile.text !== ""
                width: parent.width
                text: tile.text
                elide: Text.ElideRight
                color: Qt.rgba(1, 1, 1, 0.55)
                font: AppFont.font(12, 400)
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.chosen()
    }
}
