import QtQuick
import Sentora.ControlCenter
import Sentora.Kit

// Four counters in two rows of two.
GlassSurface {
    id: stats

    property string blocked
    property string apps
    property string toReview
    property string servers

    radius: 14
    implicitHeight: grid.implicitHeight + 24

    component Cell: Item {
        property string symbol
        property color tint
        property string label
        property string value
        width: (grid.width - grid.columnSpacing) / 2
        implicitHeight: Math.max(valueText.implicitHeight, 18)
        Accessible.role: Accessible.StaticText
        Accessible.name: qsTr("%1: %2").arg(label).arg(value)
        Symbol {
            id: icon
            width: 16
            anchors.verticalCenter: parent.verticalCenter
            symbol: parent.symbol
            pointSize: 11
            color: parent.tint
        }
        Text {
            anchors.left: icon.right
            anchors.leftMargin: 8
            anchors.right: valueText.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: parent.label
            elide: Text.ElideRight
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
        Text {
            id: valueText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: parent.value
            color: Theme.textPrimary
            font: AppFont.font(13, 600, "", "number")
        }
    }

    Grid {
        id: grid
        x: 12
        y: 12
        width: stats.width - 24
        columns: 2
        columnSpacing: 14
        rowSpacing: 8
        Cell { symbol: "hand.raised"; tint: Theme.danger; label: qsTr("Blocked"); value: stats.blocked }
        Cell { symbol: "app.badge"; tint: Theme.accentSoft; label: qsTr("Apps online"); value: stats.apps }
        Cell { symbol: "exclamationmark.bubble"; tint: Theme.warning; label: qsTr("To review"); value: stats.toReview }
        Cell { symbol: "server.rack"; tint: Theme.accentPale; label: qsTr("Servers"); value: stats.servers }
    }
}
