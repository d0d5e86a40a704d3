import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Connections
import Sentora.Kit
import Sentora.Mascot
import Sentora.Navigation
import Sentora.Parental
import Sentora.Rules

// The Activity page: search, history question, layout picker and Clear above the list of
// app-and-destination summaries, as time-grouped cards or as the table.
Item {
    id: page

    required property ConnectionStore connections
    required property RuleStore rules
    required property ShieldService shields
    required property Navigation navigation
    property bool snapshot: false
    signal welcomeRequested()
    signal settingsRequested()

    ActivityPageState {
        id: state
        connections: page.connections
        rules: page.rules
        shields: page.shields
        navigation: page.navigation
    }
    // A still picture's variant: "cards", "table", "replay" (a blocked card's replay, finished),
    // "investigate" (the sheet of the first card), "history" (a history question's card without a
    // connection history), "history-none", "history-one" and "history-twelve" (its answer).
    function showVariant(variant) {
        if (variant === "table" || variant === "cards")
            state.showLayout(variant === "table" ? "Table" : "Cards")
        if (variant === "investigate") {
            state.showLayout("Cards")
            const row = state.firstRow("")
            if (row) {
                state.openMenu(row.appKey, row.remote)
                state.investigate()
            }
        }
        if (variant === "history") {
            state.search = qsTr("which apps sent data yesterday")
            state.askHistory()
        }
        // The answer card over no, one and twelve matching apps.
        const answered = ({ "history-none": 0, "history-one": 1, "history-twelve": 12 })[variant]
        if (answered !== undefined) state.showSampleHistory(qsTr("which apps sent data yesterday"), answered)
        if (variant === "replay") {
            state.showLayout("Cards")
            replayShown.row = state.firstRow("blocked") || ({})
            replayShown.open()
        }
    }

    // The strips' shared second: the store's own, so that they move in the frame that shows the
    // second's rows; only while the window is active.
    property int beat: 0
    Connections {
        target: page.connections
        enabled: !page.snapshot && page.Window.active
        function onSecondTicked() { page.beat += 1 }
    }

    Column {
        id: header
        x: 28
        y: 24
        width: page.width - 56
        spacing: 16

        Column {
            width: parent.width
            spacing: 12

            Row {
                width: parent.width
                spacing: 12

                MascotPicture {
                    id: mascot
                    anchors.verticalCenter: parent.verticalCenter
                    height: 60
                    picture: "MascotActivity"
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - mascot.width - parent.spacing
                    spacing: 4
                    Text {
                        text: qsTr("Activity")
                        color: Theme.textPrimary
                        font: AppFont.font(26, 600)
                    }
                    Text {
                        width: parent.width
                        text: qsTr("Every app that went online, newest first. Right-click one to block or allow it.")
                        wrapMode: Text.Wrap
                        color: Theme.textSecondary
                        font: AppFont.font(14)
                    }
                    Text {
                        objectName: "lostEvents"
                        width: parent.width
                        visible: text.length > 0
                        text: state.lostText
                        wrapMode: Text.Wrap
                        color: Theme.warning
                        font: AppFont.font(13)
                    }
                }
            }

            Row {
                width: parent.width
                spacing: 12

                ActivitySearchField {
                    id: searchField
                    width: Math.max(200, Math.min(320, parent.width * 0.35))
                    text: state.search
                    snapshot: page.snapshot
                    onEdited: value => state.search = value
                }
                ActionButton {
                    primary: false
                    compact: true
                    text: qsTr("Ask History")
                    enabled: state.askEnabled
                    onClicked: state.askHistory()
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Ask about the last 7 days, e.g. \u201Cwhich apps sent a lot of data to China yesterday?\u201D")
                }
                Item {
                    width: Math.max(8, parent.width - searchField.width - 110 - picker.width - clear.width - 48)
                    height: 1
                }
                PillPicker {
                    id: picker
                    selection: state.layout
                    options: [{value: "Cards", title: qsTr("Cards")}, {value: "Table", title: qsTr("Table")}]
                    onPicked: value => state.layout = value
                }
                ConfirmButton {
                    id: clear
                    compact: true
                    text: qsTr("Clear")
                    question: qsTr("Clear the activity list?")
                    message: qsTr("Your rules are kept.")
                    confirm: qsTr("Clear")
                    enabled: state.hasHosts
                    onConfirmed: state.clear()
                }
            }
        }

        HistoryAnswerCard {
            visible: state.history.question !== undefined
            width: parent.width
            history: state.history
            onClosed: state.closeHistory()
            onSettingsRequested: page.settingsRequested()
        }
    }

    Item {
        id: content
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.bottomMargin: state.content === "table" ? 20 : 0

        EmptyState {
            anchors.fill: parent
            visible: state.content === "empty"
            symbol: "waveform.path.ecg"
            title: qsTr("No connections yet")
            message: qsTr("Open an app that uses the internet and Vigila will show it here.")
            actionTitle: qsTr("Check setup")
            action: () => page.welcomeRequested()
        }
        EmptyState {
            anchors.fill: parent
            visible: state.content === "noMatch"
            symbol: "magnifyingglass"
            title: qsTr("No match")
            message: state.noMatchMessage
            actionTitle: qsTr("Clear search")
            action: () => state.search = ""
        }

        ListView {
            id: cardList
            objectName: "activityCardList"
            anchors.fill: parent
            visible: state.content === "cards"
            clip: true
            spacing: 8
            reuseItems: true
            // Cards kept ready beyond the edge are made a few at a time after each frame, and
            // each of those frames draws the window again: under traffic, when the rows move
            // every second, that was a second frame every second for cards nobody sees.
            cacheBuffer: 0
            model: state.cards
            bottomMargin: 24
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            // One hover for the whole list: a handler in each card heard that cards had moved
            // under the pointer only after the frame that moved them, and drew one more.
            HoverHandler { id: cardHover }
            delegate: Item {
                id: line
                required property var row
                required property bool header
                readonly property real pointerY: cardHover.point.position.y + cardList.contentY - y
                width: cardList.width
                height: header ? sectionHeader.implicitHeight : card.implicitHeight

                ActivitySectionHeader {
                    id: sectionHeader
                    visible: line.header
                    width: parent.width
                    title: line.header ? line.row.title : ""
                    count: line.header ? line.row.count : -1
                }
                ActivityCard {
                    id: card
                    visible: !line.header
                    width: parent.width
                    row: line.header ? ({}) : line.row
                    facts: card.expanded && !line.header ? page.factsOf(line.row.appKey, line.row.remote) : []
                    connections: page.connections
                    beat: page.beat
                    tracksHover: false
                    hovered: cardHover.hovered && line.pointerY >= 0 && line.pointerY < line.height
                    onMenuRequested: page.openHostMenu(line.row.appKey, line.row.remote)
                    transform: Translate { id: drop }
                }

                // A card of the last few seconds fades in and slides down into place, once;
                // still pictures and Reduce Motion show it in place.
                function enter() {
                    entrance.stop()
                    const slides = !line.header && line.row.slideIn === true && !KitEnvironment.reduceMotion
                                   && !KitEnvironment.snapshotMode
                    card.opacity = slides ? 0 : 1
                    drop.y = slides ? -10 : 0
                    if (slides) entrance.start()
                }
                Component.onCompleted: enter()
                ListView.onReused: enter()
                ParallelAnimation {
                    id: entrance
                    NumberAnimation { target: card; property: "opacity"; to: 1; duration: 450; easing.type: Easing.OutCubic }
                    NumberAnimation { target: drop; property: "y"; to: 0; duration: 450; easing.type: Easing.OutCubic }
                }
            }
        }

        ActivityTable {
            anchors.fill: parent
            visible: state.content === "table"
            pageState: state
            connections: page.connections
            beat: page.beat
            onMenuRequested: (appKey, remote) => page.openHostMenu(appKey, remote)
        }
    }

    // One host menu for every card and row; it acts on the keys the state took at the click.
    // A card's own `state` hides the page state's id inside the card.
    function factsOf(appKey, remote) {
        return state.factsOf(appKey, remote)
    }
    function openHostMenu(appKey, remote) {
        state.openMenu(appKey, remote)
        hostMenu.popup()
    }
    HostMenuView {
        id: hostMenu
        onDenyHost: state.addRule("denyHost")
        onAllowHost: state.addRule("allowHost")
        onBlockIPForAllApps: state.addRule("blockIPForAllApps")
        onShowOnGlobe: state.showOnGlobe()
        onInvestigate: state.investigate()
    }

    Popup {
        id: replayShown
        property var row: ({})
        anchors.centerIn: parent
        padding: 0
        background: GlassSurface { radius: 16 }
        contentItem: BlockReplayView {
            row: replayShown.row
            showFinished: true
        }
    }

}
