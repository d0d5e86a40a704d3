import QtQuick
import Sentora

// One page of the sidebar: its icon tile, title and badge; a focusable button.
FocusScope {
    id: row

    property string title
    property string symbol
    property iconPalette palette: IconPalettes.violet
    property string badge
    property bool selected: false
    signal clicked()

    implicitHeight: 34
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: row.title
    Accessible.selected: row.selected
    Accessible.onPressAction: row.clicked()
    Keys.onReturnPressed: row.clicked()
    Keys.onSpacePressed: row.clicked()
    Keys.onDownPressed: nextItemInFocusChain(true).forceActiveFocus()
    Keys.onUpPressed: nextItemInFocusChain(false).forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: row.selected ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.28) : hover.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
        border.width: row.selected || row.activeFocus ? 1 : 0
        border.color: row.activeFocus ? Theme.accentSoft : Qt.rgba(Theme.accentSoft.r, Theme.accentSoft.g, Theme.accentSoft.b, 0.35)
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 8
        spacing: 10

        FakeIcon {
            anchors.verticalCenter: parent.verticalCenter
            size: 22
            symbol: row.symbol
            palette: row.palette
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            font: AppFont.font(13, row.selected ? 600 : 500)
            color: row.selected ? Theme.textPrimary : Theme.textSecondary
        }
    }

    Rectangle {
        visible: row.badge !== ""
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 8
        height: 18
        width: Math.max(18, badgeText.implicitWidth + 10)
        radius: 9
        color: row.badge === "!" ? Theme.danger : Theme.accent

        Text {
            id: badgeText
            anchors.centerIn: parent
            text: row.badge
            font: AppFont.font(11, 600)
            color: Theme.textPrimary
        }
    }

    HoverHandler { id: hover }
    TapHandler { onTapped: row.clicked() }
}
