import QtQuick
import QtQuick.Controls
import Sentora.Assistant
import Sentora.Connections
import Sentora.ControlCenter
import Sentora.Firewall
import Sentora.Kit
import Sentora.Logos
import Sentora.MainWindow
import Sentora.Rules
import Sentora.Scheduling

// The control centre that the tray item opens, as its window shows it: the status, the traffic,
// the counters, what was blocked lately, the switches and the ask box. It reads the services
// only while it is `live` (its window shows).
Item {
    id: panel

    required property Firewall firewall
    required property ConnectionStore connections
    required property RuleStore rules
    required property Scheduler scheduler
    required property LogoStore logos
    required property CommandCenter commandCenter
    property bool live: false
    property bool snapshot: false
    // "Open Vigila" was pressed.
    signal openRequested()
    // "Quit" was pressed.
    signal quitRequested()

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 28

    // A still picture of the ask box typed into: "ask" with the field focused, "thinking" while
    // the order is read.
    function showVariant(variant) {
        ask.text = qsTr("block Teams at night")
        if (variant === "ask") askBox.focusField()
    }

    ControlCenterState {
        id: state
        firewall: panel.firewall
        connections: panel.connections
        rules: panel.rules
        scheduler: panel.scheduler
        live: panel.live
    }
    PickerState {
        id: pickers
        rules: panel.rules
    }
    AskBoxState {
        id: ask
        commandCenter: state.live ? panel.commandCenter : null
    }

    ModePanelBackground {
        level: state.level
        killSwitch: state.killSwitchOn
    }

    Column {
        id: column
        visible: state.live
        x: 14
        y: 14
        width: panel.width - 28
        spacing: 12

        MenuHeader {
            width: parent.width
            mascot: state.mascot
            statusTitle: state.statusTitle
            statusTone: state.statusTone
            scoreText: state.scoreText
        }
        MenuTrafficCard {
            width: parent.width
            bytesInText: state.bytesInText
            bytesOutText: state.bytesOutText
            inSeries: state.inSeries
            outSeries: state.outSeries
        }
        MenuStats {
            width: parent.width
            blocked: state.blockedText
            apps: state.appsText
            toReview: state.toReviewText
            servers: state.serversText
        }
        RecentlyBlocked {
            width: parent.width
            visible: state.recent.length > 0
            slots: state.recentLimit
            rows: state.recent
            logos: panel.logos
            onAllow: row => state.allow(row)
        }
        GlassSurface {
            width: parent.width
            radius: 14
            implicitHeight: switches.implicitHeight + 24

            Column {
                id: switches
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10

                MenuSwitchRow {
                    width: parent.width
                    symbol: "shield.lefthalf.filled"
                    title: qsTr("Protection")
                    subtitle: state.protectionSubtitle
                    tint: Theme.accent
                    checked: state.firewallOn
                    enabled: !panel.firewall.busy
                    onToggled: on => panel.firewall.setFirewallEnabled(on)
                }
                MenuSwitchRow {
                    width: parent.width
                    symbol: "bolt.slash"
                    title: qsTr("Kill switch")
                    subtitle: state.killSwitchSubtitle
                    tint: Theme.danger
                    checked: state.killSwitchOn
                    enabled: state.firewallOn && !panel.firewall.busy
                    onToggled: on => panel.firewall.setKillSwitch(on)
                }
                // Where are you? One segment a security mode, each a symbol, the chosen one named.
                Item {
                    width: parent.width
                    implicitHeight: whereText.implicitHeight
                    Text {
                        id: whereText
                        text: qsTr("Where are you?")
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                    Text {
                        objectName: "chosenLevel"
                        anchors.right: parent.right
                        anchors.left: whereText.right
                        anchors.leftMargin: 8
                        horizontalAlignment: Text.AlignRight
                        elide: Text.ElideRight
                        text: pickers.levelTitles[pickers.level] || ""
                        color: Theme.textPrimary
                        font: AppFont.font(12, 500)
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 30
                    radius: height / 2
                    color: Qt.rgba(1, 1, 1, 0.06)
                    border.color: Theme.stroke
                    border.width: 1
                    Accessible.name: qsTr("Where are you?")
                    Accessible.description: pickers.levelSummary
                    Row {
                        anchors.fill: parent
                        anchors.margins: 3
                        Repeater {
                            model: pickers.levelSymbols
                            delegate: Rectangle {
                                required property string modelData
                                required property int index
                                readonly property bool chosen: index === pickers.level
                                width: parent.width / pickers.levelSymbols.length
                                height: parent.height
                                radius: height / 2
                                color: chosen ? Theme.accent : "transparent"
                                Accessible.role: Accessible.RadioButton
                                Accessible.name: pickers.levelTitles[index]
                                Accessible.checked: chosen
                                Symbol {
                                    anchors.centerIn: parent
                                    symbol: modelData
                                    pointSize: 12
                                    color: parent.chosen ? Theme.textPrimary : Theme.textSecondary
                                }
                                MouseArea {
                                    id: segmentArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    onClicked: pickers.chooseLevel(index)
                                }
                                ToolTip.visible: segmentArea.containsMouse && !panel.snapshot
                                ToolTip.text: pickers.levelTitles[index]
                            }
                        }
                    }
                }
                Item {
                    width: parent.width
                    implicitHeight: Math.max(modeText.implicitHeight, 28)
                    Text {
                        id: modeText
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Mode")
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                    ModePicker {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        rules: panel.rules
                    }
                }
            }
        }
        AskBox {
            id: askBox
            width: parent.width
            ask: ask
            level: state.level
            killSwitch: state.killSwitchOn
        }
        Item {
            width: parent.width
            implicitHeight: Math.max(open.implicitHeight, quit.implicitHeight)
            ActionButton {
                id: open
                anchors.left: parent.left
                anchors.right: quit.left
                anchors.rightMargin: 8
                text: qsTr("Open Vigila")
                symbol: "macwindow"
                onClicked: panel.openRequested()
            }
            ActionButton {
                id: quit
                anchors.right: parent.right
                primary: false
                text: qsTr("Quit")
                onClicked: panel.quitRequested()
            }
        }
    }
}
