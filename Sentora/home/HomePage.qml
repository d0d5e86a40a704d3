import QtQuick
import Sentora.Assistant
import Sentora.Connections
import Sentora.ControlCenter
import Sentora.Firewall
import Sentora.Home
import Sentora.Kit
import Sentora.Logos
import Sentora.Mascot
import Sentora.Navigation
import Sentora.Places
import Sentora.Rules
import Sentora.Scheduling
import Sentora.Settings
import Sentora.Intel

// The Home page: a dashboard of the protection status, the assistant's ask box, suggestions,
// today's counters, the security modes, live traffic, the week's activity and the busiest apps.
// It scrolls; a still picture lays it out from the top.
Item {
    id: page

    required property Firewall firewall
    required property ConnectionStore connections
    required property RuleStore rules
    required property IntelService intel
    required property ProfileManager profiles
    required property AppUpdater updater
    required property Scheduler scheduler
    required property Navigation navigation
    required property CommandCenter commandCenter
    required property AIEngine ai
    required property LogoStore logos
    // The window's 3D mascot view, shown by the status block.
    required property MascotViewHolder mascotHolder
    property bool snapshot: false
    // Home asks the main window for a page, by its position in sidebar order.
    signal openRequested(int page)
    signal settingsRequested()
    readonly property alias homeState: state

    HomeState {
        id: state
        firewall: page.firewall
        connections: page.connections
        rules: page.rules
        intel: page.intel
        profiles: page.profiles
        updater: page.updater
        scheduler: page.scheduler
        snapshot: page.snapshot
        onOpenPage: target => page.openRequested(target)
        trafficShown: page.trafficInView
    }
    AskBoxState {
        id: ask
        commandCenter: page.commandCenter
        ai: page.ai
        rules: page.rules
    }
    Component.onCompleted: state.appear()

    // A still picture's variant: the Ask bar in one of its states (which the samples set), or the
    // model server's set-up guide under it, scrolled into view.
    function showVariant(variant) {
        // A Wi-Fi warning's banner stands at the top already.
        if (variant.startsWith("wifi.")) return
        // The order stays in the field while it is read and while its plan waits.
        if (variant === "thinking" || variant === "plan") ask.text = "block Slack at night"
        Qt.callLater(() => scroll.contentY = Math.max(0, askBar.y + sections.y - 40))
    }

    // Some of the live traffic card lies in the scrolled view, with a little room for the cards'
    // entrance, which moves them by a few points.
    readonly property bool trafficInView: {
        const viewTop = scroll.contentY - 16
        const viewBottom = scroll.contentY + scroll.height + 16
        sections.height  // read so that a change of the layout measures again
        const card = lower.trafficCard
        const top = card.mapToItem(scroll.contentItem, 0, 0).y
        return top < viewBottom && top + card.height > viewTop
    }

    PageScroll {
        id: scroll
        objectName: "homeScroll"
        anchors.fill: parent
        anchor: page.navigation.helpAnchor

        Column {
            id: sections
            x: 28
            width: parent.width - 56
            topPadding: 18
            bottomPadding: 32
            spacing: 28

            HomeHeader {
                width: parent.width
                state: state
                onSettingsRequested: page.settingsRequested()
            }
            // Made only while there is a warning: its confirmation's popup has no place in the
            // window otherwise.
            Loader {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 780)
                active: state.wifiShown
                visible: active
                sourceComponent: WiFiTrustBanner { state: page.homeState }
            }
            HomeStatusBlock {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 780)
                state: state
                mascotHolder: page.mascotHolder
                Staggered { index: 0 }
            }
            AskBar {
                id: askBar
                objectName: "askBar"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 780)
                ask: ask
                scheduler: page.scheduler
                // The mascot stands left of the bar, in the room the page leaves there.
                mascotRoom: (sections.width - width) / 2 + sections.x
                HelpAnchor.name: "home.ask"
                Staggered { index: 1 }
            }
            HomeSuggestionRow {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 780)
                state: state
                Staggered { index: 2 }
            }
            HomeLowerBlock {
                id: lower
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 980)
                state: state
                logos: page.logos
                Staggered { index: 3 }
            }
        }
    }
}
