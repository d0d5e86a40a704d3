import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import Sentora.Connections
import Sentora.Hosts
import Sentora.Kit
import Sentora.Logos
import Sentora.Navigation
import Sentora.Rules
import Sentora.WorldMap

// Beside the globe: one app or all, the kinds of traffic to show, the picked destination's
// card, the destinations that pass, the logos prompt and the export of one app's connections.
Item {
    id: panel

    required property ConnectionStore connections
    required property RuleStore rules
    required property LogoStore logos
    required property Navigation navigation
    signal showLogosRequested()
    signal investigate(var host)

    // Two host rows.
    readonly property real shortestList: 2 * 48 + 2

    GlobeSidePanelState {
        id: panelState
        connections: panel.connections
        rules: panel.rules
        navigation: panel.navigation
    }

    GlassSurface {
        anchors.fill: parent
        radius: 20
    }

    // Short of room, the whole panel scrolls rather than letting the list shrink under a few
    // rows and the logos card slide over the picked destination's card.
    Flickable {
        id: scroller
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height, 16 + top.height + 14 + panel.shortestList + 14 + bottom.height + 16)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: scroller.interactive && !SnapshotMode.value ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }
        Column {
            id: top
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 14

            GlowOutline {
                width: parent.width
                height: 34
                radius: 12
                ToolTip.visible: appMenuArea.containsMouse
                ToolTip.text: qsTr("Show every app, or only one")
                Row {
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 24
                    spacing: 8
                    Symbol { symbol: "app.badge"; pointSize: 12; color: Theme.accentPale; anchors.verticalCenter: parent.verticalCenter }
                    Text { text: qsTr("Showing"); color: Theme.textSecondary; font: AppFont.font(12, 500); anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        width: parent.width - 110
                        text: panelState.appName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.textPrimary
                        font: AppFont.font(12, 500)
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Symbol { symbol: "chevron.down"; pointSize: 9; color: Theme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea {
                    id: appMenuArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: appMenu.popup(0, height)
                }
                Menu {
                    id: appMenu
                    Repeater {
                        model: panelState.apps
                        delegate: MenuItem {
                            text: modelData.title
                            onTriggered: panelState.selectApp(modelData.key)
                        }
                    }
                }
            }

            Column {
                width: parent.width
                spacing: 8
                Text { text: qsTr("Kinds of traffic"); color: Theme.textTertiary; font: AppFont.font(12, 500) }
                // Two columns of toggles, in the kinds' order.
                Item {
                    width: parent.width
                    height: Math.ceil(panelState.kinds.length / 2) * 34 - 6
                    Repeater {
                        model: panelState.kinds
                        delegate: Rectangle {
                            id: toggle
                            required property var modelData
                            required property int index
                            x: (index % 2) * (width + 6)
                            y: Math.floor(index / 2) * 34
                            width: (panel.width - 32 - 6) / 2
                            height: 28
                            radius: 10
                            color: toggleArea.containsMouse ? Qt.rgba(1, 1, 1, 0.05)
                                                            : (modelData.on ? Qt.rgba(26 / 255, 22 / 255, 32 / 255, 1) : "transparent")
                            border.width: 1
                            border.color: Qt.rgba(1, 1, 1, modelData.on ? 0.1 : 0.05)
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: modelData.accessibleName
                            Accessible.checked: modelData.on
                            Row {
                                x: 8
                                width: parent.width - 16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 6
                                Rectangle {
                                    width: 8; height: 8; radius: 4
                                    anchors.verticalCenter: parent.verticalCenter
                                    color: modelData.color
                                    opacity: modelData.on ? 1 : 0.25
                                }
                                Text {
                                    width: parent.width - 14 - bytes.width - 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.label
                                    elide: Text.ElideRight
                                    color: modelData.on ? Theme.textPrimary : Theme.textTertiary
                                    font: AppFont.font(12)
                                }
                                Text {
                                    id: bytes
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.bytes
                                    color: Theme.textTertiary
                                    font: AppFont.font(12, 400, "default", "number")
                                }
                            }
                            MouseArea {
                                id: toggleArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: panelState.toggleKind(modelData.category)
                            }
                            ToolTip.visible: toggleArea.containsMouse
                            ToolTip.text: modelData.help
                        }
                    }
                }
            }

            SelectedHostCard {
                width: parent.width
                visible: panelState.card.appKey !== undefined
                host: panelState.card
                logos: panel.logos
                decision: panelState.cardDecision
                failure: panelState.cardFailure
                onDecided: action => panelState.decide(action)
                onAlwaysAllow: panelState.alwaysAllow()
                onBlockEverywhere: panelState.blockAppEverywhere()
                onClosed: panelState.closeCard()
                onInvestigate: panel.investigate(panelState.card)
            }

            Item {
                width: parent.width
                height: connectionsTitle.height
                Text {
                    id: connectionsTitle
                    text: qsTr("Connections")
                    color: Theme.textPrimary
                    font: AppFont.font(17, 600)
                }
                Text {
                    anchors.right: parent.right
                    anchors.baseline: connectionsTitle.baseline
                    text: panelState.count
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400, "default", "number")
                }
            }
        }

        ListView {
            id: list
            objectName: "globeHostList"
            anchors.top: top.bottom
            anchors.topMargin: 14
            anchors.bottom: bottom.top
            anchors.bottomMargin: 14
            x: 16
            width: parent.width - 32
            clip: true
            spacing: 2
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: panelState.hosts
            ScrollBar.vertical: ScrollBar {}
            delegate: Item {
                id: line
                required property var row
                required property bool selected
                width: list.width
                height: 48
                Accessible.role: Accessible.Button
                Accessible.name: row ? row.accessibleName : ""
                Accessible.selected: selected

                GlowOutline {
                    anchors.fill: parent
                    radius: 12
                    active: true
                    visible: line.selected
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    visible: rowArea.containsMouse && !line.selected
                    color: Theme.faint
                }
                Row {
                    x: 8
                    width: parent.width - 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10
                    HostIcon { host: line.row || ({}); logos: panel.logos; size: 32; anchors.verticalCenter: parent.verticalCenter }
                    Column {
                        width: parent.width - 32 - 10 - 16 - 10 - capsule.width - 10 - 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            width: parent.width
                            text: line.row ? line.row.app : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.textPrimary
                            font: AppFont.font(14, 500)
                        }
                        Text {
                            width: parent.width
                            text: line.row ? line.row.destination : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.textSecondary
                            font: AppFont.font(12)
                        }
                    }
                    FlagView { country: line.row ? line.row.country : ""; flagHeight: 12; anchors.verticalCenter: parent.verticalCenter }
                    VerdictCapsule {
                        id: capsule
                        anchors.verticalCenter: parent.verticalCenter
                        kind: line.row && line.row.blocked ? "blocked" : "allowed"
                    }
                }
                MouseArea {
                    id: rowArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: panelState.selectHost(line.row.appKey, line.row.remote)
                }
                ToolTip.visible: rowArea.containsMouse
                ToolTip.text: line.row ? line.row.help : ""
                ToolTip.delay: 600
            }
            Text {
                anchors.centerIn: parent
                visible: panelState.nothingMatches
                text: qsTr("Nothing here with these filters.")
                color: Theme.textTertiary
                font: AppFont.font(12)
            }
        }

        Column {
            id: bottom
            x: 16
            width: parent.width - 32
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            spacing: 14

            Rectangle {
                width: parent.width
                visible: panelState.logosPrompt
                height: visible ? logosRow.implicitHeight + 20 : 0
                radius: 12
                color: Theme.faint
                Row {
                    id: logosRow
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 10
                    GlassIcon { symbol: "photo.on.rectangle"; size: 28; tint: Theme.accentSoft }
                    Column {
                        width: parent.width - 38
                        spacing: 4
                        Text { text: qsTr("Show real company logos?"); color: Theme.textPrimary; font: AppFont.font(12, 600) }
                        Text {
                            width: parent.width
                            text: qsTr("Vigila downloads each icon from the company's own website. Otherwise it shows coloured initials and makes no requests.")
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font: AppFont.font(11)
                        }
                        Chip {
                            title: qsTr("Show logos")
                            action: () => panel.showLogosRequested()
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: exportButton.height
                ActionButton {
                    id: exportButton
                    anchors.right: parent.right
                    primary: false
                    compact: true
                    text: qsTr("Export\u2026")
                    enabled: panelState.canExport
                    onClicked: saveDialog.open()
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Save this app's connections to a file (for experts).")
                }
            }
        }
    }

    FileDialog {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        nameFilters: [qsTr("JSON files (*.json)")]
        currentFile: panelState.exportName
        onAccepted: panelState.exportCapture(selectedFile.toString())
    }
}
