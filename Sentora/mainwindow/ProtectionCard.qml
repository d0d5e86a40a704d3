import QtQuick
import QtQuick.Controls
import Sentora.Connections
import Sentora.Firewall
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Rules

// The essentials of protection at the foot of the sidebar: the status with the main switch, the
// pickers, the kill switch and the filter's link with the flows counted since start. The mascot
// stands on the card's top edge. It changes protection only through the firewall's operations and
// shows what the firewall holds, so a switch moves once the firewall has changed.
Item {
    id: card

    required property Firewall firewall
    required property ConnectionStore connections
    required property RuleStore rules
    property bool snapshot: false

    implicitWidth: 224
    implicitHeight: 34 + plate.implicitHeight

    ProtectionCardState {
        id: look
        firewall: card.firewall
        connections: card.connections
    }

    function tone(name) { return Theme[name] }
    function openModePicker() { modePicker.openMenu() }

    GlassSurface {
        id: plate
        objectName: "protectionCard"
        y: 34
        width: card.width
        radius: 18
        // The sidebar's fill lies beneath the plate and its shadow; where the shadow reaches past
        // the sidebar, the pane is drawn over it.
        beneath: Theme.windowFill

        Column {
            id: rows
            x: 14
            width: card.width - 28
            topPadding: 14 + 34
            bottomPadding: 14
            spacing: 10

            Item {
                width: rows.width
                height: Math.max(status.implicitHeight, toggle.height)

                Item {
                    id: statusDot
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    GlowPicture {
                        x: -margin
                        y: -margin
                        width: parent.width + 2 * margin
                        height: parent.height + 2 * margin
                        fill: card.tone(look.statusDot)
                        glowColor: card.tone(look.statusGlow)
                        glowRadius: 4
                        glowSpread: 0.3
                        effects: !KitEnvironment.plainGlass
                    }
                }
                Column {
                    id: status
                    anchors.left: statusDot.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 1
                    Text {
                        text: qsTr("Protection")
                        font: AppFont.font(12)
                        color: Theme.textTertiary
                    }
                    Text {
                        objectName: "statusTitle"
                        text: look.statusTitle
                        textFormat: Text.PlainText
                        font: AppFont.font(14, Font.Medium)
                        color: Theme.textPrimary
                    }
                }
                Item {
                    id: toggle
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: card.snapshot ? drawnSwitch.width : liveSwitch.implicitWidth
                    height: card.snapshot ? drawnSwitch.height : liveSwitch.implicitHeight

                    SwitchDrawing {
                        id: drawnSwitch
                        visible: card.snapshot
                        on: look.firewallOn
                        tint: Theme.success
                        small: true
                    }
                    KestSwitch {
                        id: liveSwitch
                        objectName: "protectionSwitch"
                        visible: !card.snapshot
                        text: qsTr("Protection")
                        labelHidden: true
                        tint: Theme.accent
                        checked: look.firewallOn
                        enabled: look.switchEnabled
                        onToggled: on => card.firewall.setFirewallEnabled(on)
                    }
                    HoverHandler { id: switchHover }
                    ToolTip.visible: switchHover.hovered && !card.snapshot
                    ToolTip.text: qsTr("Off = observe only: every connection is still shown, nothing is blocked or asked. Rules are kept.")
                }
            }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6
                SecurityLevelPicker {
                    objectName: "levelPicker"
                    anchors.horizontalCenter: parent.horizontalCenter
                    rules: card.rules
                }
                ModePicker {
                    id: modePicker
                    objectName: "modePicker"
                    anchors.horizontalCenter: parent.horizontalCenter
                    rules: card.rules
                }
                ProfilePicker {
                    objectName: "profilePicker"
                    anchors.horizontalCenter: parent.horizontalCenter
                    rules: card.rules
                }
            }

            Row {
                id: killRow
                width: rows.width
                spacing: 10
                HoverHandler { id: killHover }
                ToolTip.visible: killHover.hovered && !card.snapshot
                ToolTip.text: qsTr("Blocks all internet traffic; your local network stays reachable.")
                // The orb's halo reaches past its 36 points; the row lays out the orb alone.
                Item {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    KillSwitchOrb {
                        id: orb
                        objectName: "killSwitchOrb"
                        anchors.centerIn: parent
                        size: 36
                        on: look.killSwitchOn
                        enabled: look.orbEnabled
                        onActivated: card.firewall.setKillSwitch(!look.killSwitchOn)
                    }
                }
                // The lines wrap within the card rather than run past its edge.
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: killRow.width - 36 - killRow.spacing
                    spacing: 1
                    Text {
                        width: parent.width
                        text: qsTr("Kill switch")
                        wrapMode: Text.Wrap
                        font: AppFont.font(14, Font.Medium)
                        color: card.tone(look.killSwitchTitle)
                    }
                    Text {
                        width: parent.width
                        text: look.killSwitchLine
                        wrapMode: Text.Wrap
                        font: AppFont.font(12)
                        color: Theme.textTertiary
                    }
                }
            }

            Item {
                id: footer
                width: rows.width
                // The counts keep their digits and the link its words: when both do not fit on one
                // line, the counts take a line of their own below.
                readonly property bool oneLine: linkDot.width + link.spacing + linkText.implicitWidth + 12
                                                + counts.width <= width
                height: oneLine ? linkText.implicitHeight : 2 * linkText.implicitHeight + 2
                Row {
                    id: link
                    y: 0
                    width: footer.oneLine ? parent.width - counts.width - 12 : parent.width
                    spacing: 6
                    Rectangle {
                        id: linkDot
                        anchors.verticalCenter: parent.verticalCenter
                        width: 6
                        height: 6
                        radius: 3
                        color: card.tone(look.linkDot)
                    }
                    Text {
                        id: linkText
                        width: Math.max(0, link.width - linkDot.width - link.spacing)
                        elide: Text.ElideRight
                        text: look.linkText
                        font: AppFont.font(11)
                        color: Theme.textTertiary
                    }
                }
                TabularText {
                    id: counts
                    objectName: "flowCounts"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    text: look.counts
                    font: AppFont.font(11)
                    color: Theme.textTertiary
                    HoverHandler { id: countsHover }
                    ToolTip.visible: countsHover.hovered
                    ToolTip.text: look.countsHelp
                    ToolTip.delay: 600
                }
            }
        }
    }

    // The mascot stands on the card: 34 points above its edge and 28 into it.
    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        height: 62
        width: 62
        Accessible.ignored: true
        // The accent glow, then the shadow below it.
        GlowPicture {
            x: -margin
            y: -margin
            width: parent.width + 2 * margin
            height: parent.height + 2 * margin
            source: "image://mascot/" + card.firewall.mascot
            glowColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.7)
            glowRadius: 14
            glowInFrame: true
            shadowColor: Qt.rgba(0, 0, 0, 0.5)
            shadowRadius: 6
            shadowOffset: Qt.point(0, 4)
            effects: !KitEnvironment.plainGlass
        }
    }
}
