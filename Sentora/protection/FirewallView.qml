import QtQuick
import QtQuick.Controls
import Sentora.Firewall
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Navigation
import Sentora.Parental
import Sentora.Protection
import Sentora.Rules
import Sentora.Scheduling
import Sentora.Intel

// The Protection page: every switch that sets how strict the firewall is for all apps at once,
// in seven sections. It keeps no settings of its own: each control shows the live records and
// commits through the page's view.
Item {
    id: page

    required property Firewall firewall
    required property RuleStore rules
    required property IntelService intel
    required property Scheduler scheduler
    required property Navigation navigation
    required property ActivityManager activity
    property bool snapshot: false

    FirewallViewState {
        id: view
        firewall: page.firewall
        rules: page.rules
        intel: page.intel
        scheduler: page.scheduler
    }
    // The pending help request's anchor; the scroll brings it into view.
    readonly property string helpAnchor: navigation ? navigation.helpAnchor : ""

    PageScroll {
        id: scroll
        anchors.fill: parent
        anchor: page.helpAnchor

        Column {
            id: sections
            x: Math.max(28, (page.width - width) / 2)
            y: 24
            width: Math.min(980, page.width - 56)
            spacing: 16
            bottomPadding: 24

            ControlPageHeader {
                width: parent.width
                symbol: "lock.shield"
                title: qsTr("Protection")
                sentence: qsTr("The switches that decide how strict Vigila is, for every app at once.")
                mascot: "MascotProtection"
                Staggered { index: 0 }
            }

            // 1. Protection, answer mode and rule profile.
            GlassCard {
                id: mainCard
                objectName: "protection.main"
                HelpAnchor.name: "protection.main"
                width: parent.width
                icon: view.protectionIcon
                palette: IconPalettes.named(view.protectionPalette)
                title: view.protectionTitle
                subtitle: view.protectionSubtitle
                Staggered { index: 1; target: mainCard }

                ProtectionSettingRow {
                    width: parent.width
                    symbol: "power"
                    title: qsTr("Protect this computer")
                    sentence: qsTr("Turn off to pause blocking without losing any rule.")
                    PageSwitch {
                        objectName: "protectSwitch"
                        text: qsTr("Protect this computer")
                        checked: view.firewallOn
                        enabled: view.protectEnabled
                        onToggled: on => view.setProtection(on)
                    }
                }
                Rectangle { width: parent.width; height: 1; color: Theme.hairline }
                ProtectionSettingRow {
                    width: parent.width
                    symbol: "bell"
                    title: qsTr("When an app connects somewhere new")
                    sentence: qsTr("Ask me, let the on-device AI decide the easy ones, or decide quietly and list them in Suggestions.")
                    ModePicker {
                        objectName: "pageModePicker"
                        rules: page.rules
                    }
                }
                // When the filter cannot always tell which program makes a connection.
                Rectangle {
                    visible: attributionRow.visible
                    width: parent.width
                    height: 1
                    color: Theme.hairline
                }
                ProtectionSettingRow {
                    id: attributionRow
                    objectName: "attributionNotice"
                    visible: page.firewall.attributionTitle !== ""
                    width: parent.width
                    symbol: "exclamationmark.triangle"
                    title: page.firewall.attributionTitle
                    sentence: page.firewall.attributionDetail
                }
                Rectangle { visible: view.hasProfiles; width: parent.width; height: 1; color: Theme.hairline }
                ProtectionSettingRow {
                    visible: view.hasProfiles
                    width: parent.width
                    symbol: "person.crop.rectangle.stack"
                    title: qsTr("Rule profile")
                    sentence: qsTr("Only the rules of this profile (and rules without one) apply.")
                    ProfilePicker {
                        rules: page.rules
                    }
                }
            }

            // 2. Where are you? The security modes.
            GlassCard {
                id: modeCard
                objectName: "protection.modes"
                HelpAnchor.name: "protection.modes"
                width: parent.width
                icon: "location"
                palette: IconPalettes.violet
                title: qsTr("Where are you?")
                subtitle: view.modeSubtitle
                Staggered { index: 2; target: modeCard }

                Grid {
                    id: tiles
                    readonly property int tileColumns: Math.max(1, Math.floor((width + 12) / (190 + 12)))
                    readonly property real tileWidth: (width - 12 * (tileColumns - 1)) / tileColumns
                    width: parent.width
                    columns: tileColumns
                    spacing: 12
                    opacity: view.firewallOn ? 1 : 0.5

                    // Every tile as tall as the tallest, so the rows line up.
                    property real tallest: 150
                    function measure() {
                        let height = 150
                        for (let i = 0; i < tileRepeater.count; ++i) {
                            const tile = tileRepeater.itemAt(i)
                            if (tile) height = Math.max(height, tile.implicitHeight)
                        }
                        tallest = height
                    }

                    Repeater {
                        id: tileRepeater
                        model: view.tiles
                        delegate: SecurityModeTile {
                            required property var modelData
                            required property int index
                            objectName: "modeTile" + index
                            width: tiles.tileWidth
                            height: tiles.tallest
                            symbol: modelData.symbol
                            title: modelData.title
                            text: modelData.text
                            tint: modelData.tint
                            selected: modelData.selected
                            enabled: view.firewallOn
                            onActivated: view.selectLevel(index)
                            onImplicitHeightChanged: tiles.measure()
                        }
                    }
                }
            }

            // 3. What are you doing? The timed activity profiles.
            ActivityProfilesCard {
                id: activityCard
                objectName: "protection.activity"
                HelpAnchor.name: "protection.activity"
                width: parent.width
                activity: page.activity
                scheduler: page.scheduler
                Staggered { index: 3; target: activityCard }
            }

            // 4. The kill switch.
            GlassCard {
                id: killSwitchCard
                objectName: "protection.killSwitch"
                HelpAnchor.name: "protection.killSwitch"
                width: parent.width
                icon: "bolt.slash"
                palette: IconPalettes.named(view.killSwitchPalette)
                title: qsTr("Kill switch")
                subtitle: qsTr("Cut this computer off from the internet in one click, for example if you think something is wrong.")
                Staggered { index: 4; target: killSwitchCard }

                ProtectionSettingRow {
                    width: parent.width
                    symbol: "network.slash"
                    title: view.killSwitchTitle
                    sentence: qsTr("New connections to anything outside your home or office network are refused. Printers, shared drives and this computer keep working.")
                    PageSwitch {
                        objectName: "killSwitch"
                        text: qsTr("Block all internet traffic")
                        tint: Theme.danger
                        checked: view.killSwitchOn
                        enabled: view.firewallOn
                        onToggled: on => view.setKillSwitch(on)
                    }
                }
            }

            // 5. Blocklists: the threat lists and the user's own.
            GlassCard {
                id: blocklists
                objectName: "protection.blocklists"
                HelpAnchor.name: "protection.blocklists"
                width: parent.width
                icon: "list.bullet.rectangle"
                palette: IconPalettes.violet
                title: qsTr("Blocklists")
                subtitle: qsTr("Lists of places no app may reach. An Allow rule you made for one app still wins.")
                Staggered { index: 5; target: blocklists }

                Column {
                    width: parent.width
                    spacing: 0

                    ProtectionSettingRow {
                        width: parent.width
                        symbol: "shield.checkered"
                        title: qsTr("Block known threats")
                        sentence: qsTr("Download free lists of scam, malware and phishing sites once a day. Your traffic is never sent anywhere.")
                        PageSwitch {
                            objectName: "threatListsSwitch"
                            text: qsTr("Threat lists")
                            checked: view.threatDataOn
                            onToggled: on => view.setThreatData(on)
                        }
                    }
                    ProtectionSettingRow {
                        visible: view.threatDataOn
                        width: parent.width
                        symbol: "hand.raised"
                        title: qsTr("Block what the lists confirm")
                        sentence: qsTr("Off: Vigila only warns you in Threats.")
                        PageSwitch {
                            objectName: "confirmedThreatsSwitch"
                            text: qsTr("Block confirmed threats")
                            checked: view.autoBlockOn
                            onToggled: on => view.setAutoBlockThreats(on)
                        }
                    }
                    Item {
                        visible: view.threatDataOn
                        width: parent.width
                        height: visible ? statusRow.height + 12 : 0
                        Row {
                            id: statusRow
                            x: 44
                            width: parent.width - 44
                            spacing: 8
                            Chip { id: domainsChip; title: view.domainsChip }
                            Chip { id: addressesChip; title: view.addressesChip }
                            Text {
                                visible: text !== ""
                                anchors.verticalCenter: parent.verticalCenter
                                text: view.updatedText
                                textFormat: Text.PlainText
                                color: Theme.textTertiary
                                font: AppFont.font(12)
                            }
                            Text {
                                visible: text !== ""
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, 260)
                                text: view.errorText
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                color: Theme.warning
                                font: AppFont.font(12)
                            }
                        }
                        Row {
                            anchors.right: parent.right
                            anchors.verticalCenter: statusRow.verticalCenter
                            spacing: 8
                            BusyIndicator {
                                visible: view.updating
                                running: visible && !KitEnvironment.snapshotMode
                                width: 18
                                height: 18
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            ActionButton {
                                objectName: "updateThreatLists"
                                primary: false
                                compact: true
                                text: qsTr("Update now")
                                enabled: !view.updating
                                onClicked: view.updateThreatLists()
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: Theme.hairline }
                    OwnBlocklistSection {
                        id: ownBlocklist
                        width: parent.width
                        viewState: view
                    }
                }
            }

            // 6. Deep inspection.
            GlassCard {
                id: inspectionCard
                objectName: "protection.inspection"
                HelpAnchor.name: "protection.inspection"
                width: parent.width
                icon: "doc.text.magnifyingglass"
                palette: IconPalettes.violet
                title: qsTr("Deep inspection")
                subtitle: qsTr("Vigila looks at the very start of each connection to catch what an address alone can't show. Nothing is stored or sent.")
                Staggered { index: 6; target: inspectionCard }

                Repeater {
                    model: view.inspection
                    delegate: Column {
                        required property var modelData
                        required property int index
                        width: parent ? parent.width : 0
                        Rectangle { visible: index > 0; width: parent.width; height: 1; color: Theme.hairline }
                        ProtectionSettingRow {
                            width: parent.width
                            symbol: modelData.symbol
                            title: modelData.title
                            sentence: modelData.sentence
                            HoverHandler { id: rowHover; enabled: !KitEnvironment.snapshotMode }
                            ToolTip.visible: rowHover.hovered
                            ToolTip.text: modelData.help
                            PageSwitch {
                                objectName: "inspectionSwitch" + index
                                text: modelData.label
                                checked: modelData.on
                                onToggled: on => view.setInspection(index, on)
                            }
                        }
                    }
                }
            }
        }
    }

    // A still picture's variant: "editor" opens the blocklist's editor, pastes a sample with lines
    // that are not addresses and adds it; it, "killSwitch" and "off" scroll to the part they
    // show. The security modes' variants need nothing of the page.
    function showVariant(variant) {
        if (variant === "editor") {
            ownBlocklist.detailsOpen = true
            view.blocklistText = "10.0.0.0/8 # office\n192.168.1.7/24\nprinter.local\n203.0.113.7/32\n"
                + "not an address\n300.1.1.1\nfe80::1%eth0\n2001:db8::/129\n::ffff:8.8.8.8\nlocalhost\n"
                + "nas.home\n1.2.3\n"
            view.addToBlocklist()
        }
        if (variant === "duration") activityCard.showDuration("schoolwork")
        const shown = ({editor: blocklists, killSwitch: killSwitchCard, off: modeCard, activity: activityCard,
                        duration: activityCard})[variant]
        if (shown) Qt.callLater(() => scroll.contentY = Math.max(0, shown.y + sections.y - 12))
    }
}
