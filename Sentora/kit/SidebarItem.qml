import QtQuick
import Sentora.Kit

// One row of the main window's sidebar: a glass symbol, the page's title and an optional counter
// capsule at the trailing edge. It lights faintly under the pointer and carries a glowing outline
// while `selected`; a click runs `action` and nothing else (the sidebar decides what is selected).
Item {
    id: row

    property string title
    property string symbol
    // The page's palette, kept for the sidebar; the row's drawing does not read it.
    property iconPalette iconPalette: IconPalettes.violet
    // A count such as "3" or a mark such as "!", shown as given; undefined for none.
    property var badge: undefined
    property bool selected: false
    property var action: null
    // Shows the pointer's look without a pointer (still pictures).
    property bool highlighted: false

    readonly property bool hasBadge: badge !== undefined && badge !== null
    readonly property bool lit: !selected && (area.containsMouse || highlighted)

    // No focus ring: the row never takes keyboard focus.
    activeFocusOnTab: false
    implicitWidth: content.implicitWidth + 24
    implicitHeight: content.implicitHeight + 16
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.selectable: true
    Accessible.selected: selected
    Accessible.onPressAction: row.run()

    function run() {
        if (typeof action === "function") action()
    }

    Rectangle {
        anchors.fill: parent
        visible: row.lit
        radius: 12
        color: Theme.faint
    }
    GlowOutline {
        anchors.fill: parent
        visible: row.selected
        active: true
        radius: 12
    }

    Item {
        id: content
        x: 12
        y: 8
        width: row.width - 24
        height: row.height - 16
        implicitWidth: line.implicitWidth + (row.hasBadge ? 4 + capsule.width : 0)
        implicitHeight: line.implicitHeight

        Row {
            id: line
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            GlassIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: row.symbol
                size: 26
                tint: row.selected ? Theme.accentBright
                                   : Qt.rgba(Theme.accentSoft.r, Theme.accentSoft.g, Theme.accentSoft.b, 0.7)
                opacity: row.selected ? 1 : 0.85
            }
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, content.width - 36 - (row.hasBadge ? capsule.width + 4 : 0)))
                text: row.title
                elide: Text.ElideRight
                color: row.selected ? Theme.textPrimary : Qt.rgba(1, 1, 1, 0.82)
                font: AppFont.font(14, row.selected ? 500 : 400)
            }
        }
        // The flexible space pushes the badge to the trailing edge.
        Rectangle {
            id: capsule
            visible: row.hasBadge
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: count.implicitWidth + 14
            height: count.implicitHeight + 4
            radius: height / 2
            color: Theme.accent
            Accessible.role: Accessible.StaticText
            Accessible.name: qsTr("%1 new").arg(row.hasBadge ? String(row.badge) : "")
            Text {
                id: count
                anchors.centerIn: parent
                text: row.hasBadge ? String(row.badge) : ""
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font: AppFont.font(11, 600)
            }
        }
    }
    // The whole row takes the click, its empty parts too.
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: row.run()
    }
}
