import QtQuick
import Sentora
import Sentora.Kit

// The Home page: a dashboard of the protection status, the assistant's ask box, suggestions,
// today's counters, the security modes, live traffic, the week's activity and the busiest apps.
// It scrolls; a still picture lays it out from the top.
Item {
    id: page

    required property AppModel model
    property bool snapshot: false
    // Home asks the main window for a page, by its position in sidebar order.
    signal openRequested(int page)
    signal settingsRequested()
    readonly property alias homeState: state

    HomeState {
        id: state
        model: page.model
        snapshot: page.snapshot
        onOpenPage: target => page.openRequested(target)
        trafficShown: page.trafficInView
    }
    AskBoxState {
        id: ask
        model: page.snapshot ? null : page.model
    }
    Component.onCompleted: state.appear()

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
        anchor: page.model.helpHighlight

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
                model: page.model
                state: state
                Staggered { index: 0 }
            }
            AskBox {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 780)
                ask: ask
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
                Staggered { index: 3 }
            }
        }
    }
}
