import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Connections
import Sentora.Guards
import Sentora.Intel
import Sentora.Kit
import Sentora.Lan
import Sentora.Logos
import Sentora.Mascot
import Sentora.Navigation
import Sentora.Places
import Sentora.Rules
import Sentora.Scheduling
import Sentora.WorldMap

// The World map page: every connection since the start as an arc on a turning globe, the
// country counter and the location notes over it, the side panel beside it, and the guards of
// the toolbar in the header.
Item {
    id: page

    required property ConnectionStore connections
    required property RuleStore rules
    required property LogoStore logos
    required property Scheduler scheduler
    required property Navigation navigation
    required property LANScanWatch lanScan
    required property CaptureWatch capture
    required property ClipboardWatch clipboard
    required property IntelService intel
    required property BluetoothVisibility bluetooth
    required property ProfileManager profiles
    property bool hasCityDatabase: true
    property bool snapshot: false
    signal showLogosRequested()

    readonly property alias mapState: map

    USBProtectionState {
        id: usbProtection
        rules: page.rules
        connections: page.connections
    }

    WorldMapState {
        id: map
        connections: page.connections
        rules: page.rules
        logos: page.logos
        scheduler: page.scheduler
        navigation: page.navigation
        fonts: AppFont
        pageShown: page.visible
        windowVisible: visibility.windowVisible || page.snapshot
        appActive: page.snapshot || Qt.application.state === Qt.ApplicationActive
        reduceMotion: KitEnvironment.reduceMotion
        still: page.snapshot
    }
    WindowVisibilityReader { id: visibility }

    // A still picture's variant: "empty" (no connections), "noDatabase" (no location database),
    // "selected" (the busiest destination picked), "countries" (the counter expanded) or
    // "card" (the connection card of the busiest destination); a guard's sheet open: "capture"
    // (the camera and microphone log), "captureMenu" (with its first row's "Stop it" menu),
    // "clipboard…" or "bluetooth…".
    function showVariant(variant) {
        if (variant === "noDatabase") page.hasCityDatabase = false
        if (variant === "countries") counter.counter.expanded = true
        if (variant === "selected" || variant === "card") map.pickBusiest(variant === "card")
        if (variant.startsWith("capture")) captureLog.open()
        if (variant === "captureMenu") Qt.callLater(() => captureLog.rowAt(0).openMenu())
        if (variant.startsWith("clipboard")) clipboardSheet.open()
        if (variant.startsWith("bluetooth")) bluetoothSheet.open()
    }

    // The header: title and toolbar side by side, or the toolbar below, its chips compact when
    // even that is too narrow.
    readonly property string arrangement: map.headerArrangement(header.width, titleWidth, toolbarWidth)
    // Both measured as they are at their widest, so that the arrangement does not feed itself.
    readonly property real titleWidth: 56 + 12 + Math.max(titleMetrics.advanceWidth, Math.min(subtitleMetrics.advanceWidth, 420))
    readonly property real toolbarWidth: {
        let sum = (toolbar.children.length - 1) * toolbar.spacing
        for (let i = 0; i < toolbar.children.length; ++i) sum += toolbar.children[i].fullWidth || 0
        return sum
    }
    TextMetrics { id: titleMetrics; font: AppFont.font(26, 600); text: qsTr("World map") }
    TextMetrics {
        id: subtitleMetrics
        font: AppFont.font(14)
        text: qsTr("Every connection your apps make, live. Blocked ones in red.")
    }

    Item {
        id: header
        x: 28
        y: 20
        width: page.width - 56
        height: page.arrangement === "oneRow" ? Math.max(titleBlock.height, toolbar.height)
                                              : titleBlock.height + 12 + toolbar.height

        Row {
            id: titleBlock
            spacing: 12
            MascotPicture {
                id: mascot
                anchors.verticalCenter: parent.verticalCenter
                height: 56
                picture: "MascotWorld"
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                width: (page.arrangement === "oneRow" ? page.titleWidth : header.width) - 68
                Accessible.role: Accessible.Heading
                Accessible.name: qsTr("World map")
                Text { text: qsTr("World map"); color: Theme.textPrimary; font: AppFont.font(26, 600) }
                Text {
                    width: parent.width
                    text: qsTr("Every connection your apps make, live. Blocked ones in red.")
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
            }
        }

        Row {
            id: toolbar
            spacing: 8
            x: page.arrangement === "oneRow" ? header.width - width : 0
            y: page.arrangement === "oneRow" ? (titleBlock.height - height) / 2 : titleBlock.height + 12
            readonly property bool compact: page.arrangement === "compact"
            TrustedWifiButton {
                HelpAnchor.name: "globe.wifi"
                profiles: page.profiles
                rules: page.rules
                compact: toolbar.compact
            }
            GuardChip {
                HelpAnchor.name: "globe.airdrop"
                symbol: "dot.radiowaves.left.and.right"; title: qsTr("Bluetooth"); compact: toolbar.compact
                status: bluetoothShield.color
                help: bluetoothShield.help
                onClicked: bluetoothSheet.open()
            }
            GuardChip {
                HelpAnchor.name: "globe.clipboard"
                symbol: "doc.on.clipboard"; title: qsTr("Clipboard"); compact: toolbar.compact
                status: clipboardArmor.color
                help: clipboardArmor.help
                onClicked: clipboardSheet.open()
            }
            USBProtectionButton {
                HelpAnchor.name: "globe.usb"
                protection: usbProtection
                compact: toolbar.compact
            }
            WhosOnlineButton {
                HelpAnchor.name: "globe.whosOnline"
                lanScan: page.lanScan
                compact: toolbar.compact
            }
            GuardChip {
                HelpAnchor.name: "globe.camera"
                symbol: "video"; title: qsTr("Camera & mic"); compact: toolbar.compact
                status: captureLogState.color
                help: qsTr("Which apps turned on the camera or microphone, and where their traffic went meanwhile")
                onClicked: captureLog.open()
            }
        }
    }

    Item {
        id: content
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.leftMargin: 28
        anchors.right: parent.right
        anchors.rightMargin: 28
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24

        Item {
            id: globeColumn
            width: content.width - 340 - 16
            height: content.height
            // In a narrow window the counter and the notes stay over the globe, not the panel.
            clip: true

            EmptyState {
                anchors.fill: parent
                visible: !map.hasHosts
                symbol: "globe.europe.africa"
                palette: IconPalettes.periwinkle
                title: qsTr("No connections yet")
                message: qsTr("Open an app that uses the internet and it will appear here.")
                mascot: "image://mascot/MascotAsleep"
            }

            GlobeFrame {
                anchors.fill: parent
                visible: map.hasHosts
                map: map
                logos: page.logos
            }

            Column {
                visible: map.hasHosts
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                spacing: 10

                CountryCounterCard {
                    id: counter
                    width: Math.min(336, globeColumn.width)
                    maximumHeight: globeColumn.height - notes.height - 10
                    connections: page.connections
                    rules: page.rules
                    focused: map.focusedCountry
                    onFocusRequested: code => map.focusedCountry = code
                }

                Column {
                    id: notes
                    leftPadding: 4
                    bottomPadding: 2
                    spacing: 4
                    Row {
                        visible: !page.hasCityDatabase
                        spacing: 6
                        Symbol { symbol: "exclamationmark.triangle"; pointSize: 12; color: Qt.rgba(251 / 255, 191 / 255, 36 / 255, 1) }
                        Text {
                            width: Math.min(implicitWidth, globeColumn.width - 30)
                            wrapMode: Text.Wrap
                            text: qsTr("Locations are unavailable: the IP location database isn't installed.")
                            color: Qt.rgba(251 / 255, 191 / 255, 36 / 255, 1)
                            font: AppFont.font(12)
                            HoverHandler { id: noDatabaseHover }
                            ToolTip.visible: noDatabaseHover.hovered
                            ToolTip.text: qsTr("Run scripts/setup, which fetches the city database, then start Sentora again.")
                        }
                    }
                    Text {
                        width: Math.min(implicitWidth, globeColumn.width - 8)
                        text: qsTr("Locations are approximate. Big networks like Google or Cloudflare are shown at the edge nearest to you.")
                        wrapMode: Text.Wrap
                        color: Theme.textTertiary
                        font: AppFont.font(12)
                    }
                }
            }
        }

        // Over the globe and the counter: the card of the destination tapped, in the globe's
        // coordinates; it keeps its own clicks.
        ConnectionCard {
            visible: map.card.appKey !== undefined
            host: map.card
            logos: page.logos
            x: map.cardPosition.x
            y: map.cardPosition.y
            decision: map.cardDecision
            ruleFailed: map.cardRuleFailed
            onDecided: action => map.decideCard(action)
            onClosed: map.closeCard()
            onInvestigate: map.investigateCard()
        }

        GlobeSidePanel {
            x: globeColumn.width + 16
            width: 340
            height: content.height
            connections: page.connections
            rules: page.rules
            logos: page.logos
            navigation: page.navigation
            onShowLogosRequested: page.showLogosRequested()
            onInvestigate: host => map.investigateHost(host.appKey, host.remote)
        }
    }

    CaptureLogState {
        id: captureLogState
        capture: page.capture
        rules: page.rules
        scheduler: page.scheduler
    }
    CaptureLogView { id: captureLog; log: captureLogState }
    ClipboardArmorState {
        id: clipboardArmor
        intel: page.intel
        connections: page.connections
        clipboard: page.clipboard
        shown: page.visible && (visibility.windowVisible || page.snapshot)
    }
    ClipboardArmorDetailView { id: clipboardSheet; armor: clipboardArmor }
    BluetoothShieldState {
        id: bluetoothShield
        bluetooth: page.bluetooth
        profiles: page.profiles
    }
    BluetoothShieldDetailView { id: bluetoothSheet; shield: bluetoothShield }
}
