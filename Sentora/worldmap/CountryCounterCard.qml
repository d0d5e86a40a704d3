import QtQuick
import QtQuick.Controls
import Sentora.Connections
import Sentora.Kit
import Sentora.Rules
import Sentora.WorldMap

// Requests by country, surging countries first: a row turns the globe to its country, its
// buttons narrow the map to it or block what was seen there, after asking.
Item {
    id: card

    required property ConnectionStore connections
    required property RuleStore rules
    property string focused: ""
    // The room the card may take; its rows scroll within it.
    property real maximumHeight: 10000
    signal focusRequested(string code)

    readonly property alias counter: counterState

    CountryCounterState {
        id: counterState
        connections: card.connections
        rules: card.rules
        focused: card.focused
        onFocusRequested: code => card.focusRequested(code)
    }

    property string hovered: ""
    readonly property bool surging: counterState.banner.title !== undefined

    implicitWidth: 336
    height: column.implicitHeight

    GlassSurface {
        anchors.fill: parent
        radius: 20
    }
    Rectangle {
        anchors.fill: parent
        radius: 20
        color: Qt.rgba(0, 0, 0, 0.35)
        border.width: 1
        border.color: card.surging ? Qt.rgba(1, 77 / 255, 109 / 255, 0.55) : Qt.rgba(1, 1, 1, 0.09)
    }

    Column {
        id: column
        width: parent.width
        spacing: 2

        Item {
            width: parent.width
            height: 40
            Row {
                x: 14
                y: 12
                spacing: 8
                Symbol {
                    symbol: "globe.europe.africa.fill"
                    pointSize: 12
                    color: Theme.accentPale
                    bottomColor: Theme.accentSoft
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    width: Math.min(implicitWidth, card.width - 150)
                    text: qsTr("Requests by country")
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font: AppFont.font(13, 600)
                }
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 14
                y: 10
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !counterState.filtered && text !== ""
                    text: counterState.countText
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400, "default", "number")
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: counterState.filtered
                    text: qsTr("Show All")
                    color: Theme.accentPale
                    font: AppFont.font(11, 600)
                    TapHandler { onTapped: counterState.showAll() }
                }
                Rectangle {
                    visible: counterState.expandable
                    width: 20
                    height: 20
                    radius: 10
                    color: Theme.faint
                    Accessible.role: Accessible.Button
                    Accessible.name: counterState.expanded ? qsTr("Show fewer countries") : qsTr("Show more countries")
                    Symbol {
                        anchors.centerIn: parent
                        symbol: "chevron.down"
                        pointSize: 10
                        color: Theme.textSecondary
                        rotation: counterState.expanded ? 180 : 0
                    }
                    MouseArea {
                        id: expandArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: counterState.expanded = !counterState.expanded
                    }
                    ToolTip.visible: expandArea.containsMouse
                    ToolTip.text: counterState.expanded ? qsTr("Show fewer countries") : qsTr("Show more countries")
                }
            }
        }

        Item {
            width: parent.width
            visible: card.surging
            height: visible ? banner.height + 4 : 0
            Rectangle {
                id: banner
                x: 6
                width: parent.width - 12
                height: bannerRow.implicitHeight + 14
                radius: 10
                color: Qt.rgba(1, 77 / 255, 109 / 255, 0.12)
                Accessible.role: Accessible.StaticText
                Accessible.name: (counterState.banner.title || "") + ", " + (counterState.banner.detail || "")
                Row {
                    id: bannerRow
                    x: 10
                    y: 7
                    spacing: 8
                    Symbol { symbol: "arrow.up.circle.fill"; pointSize: 13; color: Theme.danger; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        spacing: 1
                        Text { text: counterState.banner.title || ""; textFormat: Text.PlainText; color: Theme.danger; font: AppFont.font(12, 600) }
                        Text { text: counterState.banner.detail || ""; textFormat: Text.PlainText; color: Qt.rgba(1, 77 / 255, 109 / 255, 0.8); font: AppFont.font(11) }
                    }
                }
                HoverHandler { id: bannerHover }
                ToolTip.visible: bannerHover.hovered
                ToolTip.text: qsTr("This Mac is suddenly sending much more data than usual to this country. Click its row to see it on the globe.")
            }
        }

        Text {
            x: 14
            visible: counterState.rows.length === 0
            bottomPadding: 12
            text: qsTr("Countries appear as connections are located.")
            color: Theme.textTertiary
            font: AppFont.font(12)
        }

        Flickable {
            x: 6
            width: parent.width - 12
            visible: counterState.rows.length > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentHeight: rowsColumn.height
            height: Math.max(0, Math.min(contentHeight, card.maximumHeight - 40
                                         - (card.surging ? 50 : 0) - (counterState.blockFailure !== "" ? 40 : 0)))
        Column {
            id: rowsColumn
            width: parent.width
            spacing: 2
            bottomPadding: 6
            Repeater {
                model: counterState.rows
                delegate: Item {
                    id: row
                    readonly property bool isHovered: card.hovered === modelData.code
                    readonly property color tint: modelData.surge ? Theme.danger : Theme.accent
                    width: parent.width
                    height: 32
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.accessibleName
                    Accessible.selected: modelData.focused

                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: modelData.surge ? Qt.rgba(1, 77 / 255, 109 / 255, modelData.focused ? 0.24 : 0.13)
                               : modelData.focused ? Qt.rgba(124 / 255, 58 / 255, 237 / 255, 0.22)
                               : row.isHovered ? Theme.faint : "transparent"
                    }
                    Rectangle {
                        visible: modelData.focused || modelData.surge
                        x: 2
                        anchors.verticalCenter: parent.verticalCenter
                        width: 3
                        height: 16
                        radius: 1.5
                        color: row.tint
                    }
                    Row {
                        x: 10
                        width: parent.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        FlagView { country: modelData.code; flagHeight: 12; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            width: parent.width - 16 - 10 - 94 - 10 - figure.width - 10
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.name
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: modelData.surge ? Theme.danger : modelData.focused ? Theme.textPrimary : Theme.textSecondary
                            font: AppFont.font(13, modelData.focused || modelData.surge ? 600 : 400)
                        }
                        Item {
                            width: 94
                            height: 22
                            anchors.verticalCenter: parent.verticalCenter
                            Item {
                                visible: !row.isHovered
                                width: 84
                                height: 6
                                anchors.verticalCenter: parent.verticalCenter
                                Rectangle { anchors.fill: parent; radius: 3; color: Qt.rgba(1, 1, 1, 0.07) }
                                Rectangle {
                                    height: 6
                                    radius: 3
                                    width: Math.max(6, modelData.surge ? 84 : 84 * modelData.fraction)
                                    gradient: Gradient {
                                        orientation: Gradient.Horizontal
                                        GradientStop { position: 0; color: modelData.surge ? Qt.rgba(1, 77 / 255, 109 / 255, 0.75) : Theme.accent }
                                        GradientStop { position: 1; color: modelData.surge ? Theme.danger : Theme.accentSoft }
                                    }
                                }
                            }
                            Row {
                                visible: row.isHovered
                                spacing: 4
                                anchors.verticalCenter: parent.verticalCenter
                                RowAction {
                                    symbol: modelData.filtered ? "line.3.horizontal.decrease.circle.fill" : "line.3.horizontal.decrease"
                                    active: modelData.filtered
                                    help: modelData.filtered ? qsTr("Show all countries") : qsTr("Show only this country on the globe and in the list")
                                    onClicked: counterState.toggleFilter(modelData.code)
                                }
                                RowAction {
                                    symbol: "nosign"
                                    help: qsTr("Block the destinations seen in this country")
                                    onClicked: counterState.askToBlock(modelData.code)
                                }
                            }
                        }
                        Text {
                            id: figure
                            width: modelData.surge ? 76 : 44
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignRight
                            text: modelData.figure
                            color: modelData.surge ? Theme.danger : (row.isHovered || modelData.focused ? Theme.textPrimary : Theme.textSecondary)
                            font: AppFont.font(12, modelData.surge ? 700 : 500, "default", "number")
                        }
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        z: -1
                        hoverEnabled: true
                        onEntered: card.hovered = modelData.code
                        onExited: if (card.hovered === modelData.code) card.hovered = ""
                        onClicked: counterState.clickRow(modelData.code)
                    }
                    ToolTip.visible: rowArea.containsMouse
                    ToolTip.text: modelData.help
                    ToolTip.delay: 600
                }
            }
        }
        }

        Text {
            x: 14
            width: parent.width - 28
            visible: counterState.blockFailure !== ""
            bottomPadding: 10
            text: counterState.blockFailure
            wrapMode: Text.Wrap
            color: Qt.rgba(0.984, 0.749, 0.141, 1)
            font: AppFont.font(12)
        }
    }

    Dialog {
        id: confirmation
        modal: true
        visible: counterState.pendingBlock.code !== undefined
        title: counterState.pendingBlock.question || ""
        standardButtons: Dialog.Cancel
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        onRejected: counterState.cancelBlock()
        Column {
            width: parent.width
            spacing: 12
            Label {
                width: parent.width
                wrapMode: Text.Wrap
                text: qsTr("Vigila adds a block rule for each app and destination seen there. New destinations in that country will still ask or follow your mode.")
            }
            ActionButton {
                destructive: true
                compact: true
                text: qsTr("Block")
                onClicked: counterState.confirmBlock()
            }
        }
    }
}
