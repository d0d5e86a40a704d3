import QtQuick
import QtQuick.Controls
import Sentora.Autopilot
import Sentora.Connections
import Sentora.Kit
import Sentora.Logos
import Sentora.MainWindow
import Sentora.Mascot
import Sentora.Navigation
import Sentora.Rules
import Sentora.Scheduling
import Sentora.Suggestions
import Sentora.Intel

// The Suggestions page: what waits for the user's judgement and what Vigila decided or learned
// on its own. The header, then what the autopilot learned, its own decisions and the AI agents,
// then one card for every destination no rule decided (only the cards on screen are made), or
// the empty state. The quick review opens over the page.
Item {
    id: page

    required property ConnectionStore connections
    required property RuleStore rules
    required property IntelService intel
    required property Autopilot autopilot
    required property AgentWatch agentWatch
    required property Scheduler scheduler
    required property LogoStore logos
    required property Navigation navigation
    property bool snapshot: false

    readonly property real columnWidth: Math.max(0, Math.min(980, width - 56))
    readonly property real columnX: Math.max(28, (width - columnWidth) / 2)
    readonly property string helpAnchor: navigation ? navigation.helpAnchor : ""

    // A still picture's variants: "details" opens the first card's details, "review" shows the
    // quick review with its second card dragged towards allow, "reviewSummary" the review once
    // every card is answered.
    function showVariant(variant) {
        if (variant === "details") {
            pageState.toggleDetails(0)
            list.scrolledByUser = true
            Qt.callLater(() => list.positionViewAtIndex(0, ListView.Beginning))
        }
        if (variant === "review" || variant === "reviewSummary") {
            pageState.startQuickReview()
            if (!pageState.review) return
            pageState.review.block()
            if (variant === "review") {
                pageState.review.drag = 70
            } else {
                while (!pageState.review.finished) pageState.review.allow()
            }
        }
    }

    SuggestionsState {
        id: pageState
        connections: page.connections
        rules: page.rules
        intel: page.intel
        autopilot: page.autopilot
        agentWatch: page.agentWatch
        scheduler: page.scheduler
        reduceMotion: KitEnvironment.reduceMotion || KitEnvironment.snapshotMode
    }

    ListView {
        id: list
        objectName: "suggestionList"
        anchors.fill: parent
        model: pageState.cards
        // No current card: the view would scroll past the header to keep one in sight.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        spacing: 16
        reuseItems: true
        cacheBuffer: 600
        interactive: !KitEnvironment.snapshotMode
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: KitEnvironment.snapshotMode ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded }

        // The header grows as its sections fill in; until the user scrolls, the page stays at
        // its top rather than keeping the first card in place.
        property bool scrolledByUser: false
        onMovementStarted: scrolledByUser = true

        header: Item {
            width: list.width
            height: sections.implicitHeight + 24 + 16
            onHeightChanged: if (!list.scrolledByUser) Qt.callLater(list.positionViewAtBeginning)

            Column {
                id: sections
                x: page.columnX
                y: 24
                width: page.columnWidth
                spacing: 16

                ControlPageHeader {
                    id: header
                    width: parent.width
                    symbol: "lightbulb"
                    title: qsTr("Suggestions")
                    sentence: pageState.headerSentence
                    mascot: "MascotSuggestions"
                    Staggered { index: 0; target: header }

                    Chip {
                        objectName: "reviewChip"
                        visible: pageState.reviewChip !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        title: pageState.reviewChip
                    }
                    Chip {
                        objectName: "flagChip"
                        visible: pageState.flagChip !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        title: pageState.flagChip
                        symbol: "exclamationmark.triangle.fill"
                    }
                    ActionButton {
                        objectName: "quickReview"
                        visible: pageState.quickReviewOffered
                        anchors.verticalCenter: parent.verticalCenter
                        compact: true
                        symbol: "rectangle.stack"
                        text: qsTr("Quick Review")
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Go through the suggestions one card at a time: ← block, → allow, ↓ skip")
                        onClicked: pageState.startQuickReview()
                    }
                    MascotPicture {
                        visible: pageState.pilotOn
                        anchors.verticalCenter: parent.verticalCenter
                        height: 64
                        picture: "MascotPilot"
                        Accessible.ignored: false
                        Accessible.name: qsTr("Vigila Pilot is on")
                        ToolTip.visible: pilotHover.hovered
                        ToolTip.text: qsTr("Vigila Pilot is on")
                        HoverHandler { id: pilotHover }
                    }
                }

                Text {
                    objectName: "suggestionsStatus"
                    visible: pageState.status !== ""
                    width: parent.width
                    text: pageState.status
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.danger
                    font: AppFont.font(13)
                }

                SectionGlassCard {
                    id: learned
                    overBackdrop: true
                    objectName: "learnedCard"
                    visible: pageState.learnedShown
                    width: parent.width
                    icon: "brain"
                    palette: IconPalettes.purple
                    title: qsTr("What Vigila learned from you")
                    subtitle: pageState.learnedSubtitle
                    Staggered { index: 1; target: learned }

                    Text {
                        visible: pageState.habits.length === 0
                        width: parent.width
                        text: qsTr("No habit yet. After a few similar decisions, Vigila starts to recognise what you usually do.")
                        wrapMode: Text.Wrap
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                    Row {
                        width: parent.width
                        spacing: 8
                        Symbol {
                            symbol: "wifi"
                            pointSize: 12
                            color: Theme.textSecondary
                        }
                        Text {
                            width: parent.width - 22
                            text: qsTr("Vigila also learns per Wi-Fi network: what you allow at home can stay blocked on a café or jobsite Wi-Fi.")
                            wrapMode: Text.Wrap
                            color: Theme.textSecondary
                            font: AppFont.font(12)
                        }
                    }
                    Repeater {
                        model: pageState.habits
                        delegate: Row {
                            required property var modelData
                            width: learned.width - 48
                            spacing: 8
                            Symbol {
                                symbol: modelData.blocks ? "hand.raised.fill" : "checkmark.circle.fill"
                                pointSize: 13
                                color: modelData.blocks ? Theme.danger : Theme.success
                            }
                            Column {
                                width: parent.width - 24
                                spacing: 2
                                Text {
                                    width: parent.width
                                    text: modelData.title
                                    textFormat: Text.PlainText
                                    color: Theme.textPrimary
                                    font: AppFont.font(14, 500)
                                }
                                Text {
                                    width: parent.width
                                    text: modelData.detail
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    color: Theme.textTertiary
                                    font: AppFont.font(12)
                                }
                            }
                        }
                    }
                    Item {
                        width: parent.width
                        implicitHeight: forget.implicitHeight
                        ConfirmButton {
                            id: forget
                            objectName: "forgetLearned"
                            anchors.right: parent.right
                            compact: true
                            text: qsTr("Forget What Vigila Learned")
                            question: qsTr("Forget what Vigila learned?")
                            message: qsTr("Vigila deletes its memory of your decisions and starts learning again. Your rules stay as they are.")
                            confirm: qsTr("Forget")
                            onConfirmed: pageState.forget()
                        }
                    }
                }

                SectionGlassCard {
                    id: decided
                    overBackdrop: true
                    objectName: "decidedCard"
                    visible: pageState.decisions.length > 0
                    width: parent.width
                    icon: "sparkles"
                    palette: IconPalettes.purple
                    title: qsTr("Decided by the AI")
                    subtitle: qsTr("The on-device AI made these rules on its own. Undo removes the rule and teaches it the opposite.")
                    Staggered { index: 1; target: decided }

                    Column {
                        width: parent.width
                        Repeater {
                            model: pageState.decisions
                            delegate: Column {
                                required property var modelData
                                required property int index
                                width: decided.width - 48
                                Rectangle {
                                    visible: index > 0
                                    width: parent.width
                                    height: 1
                                    color: Theme.hairline
                                }
                                AutopilotDecisionRow {
                                    width: parent.width
                                    blocked: modelData.blocked
                                    title: modelData.title
                                    detail: modelData.detail
                                    appPath: modelData.appPath
                                    logos: page.logos
                                    onUndo: pageState.undo(index)
                                }
                            }
                        }
                    }
                }

                SectionGlassCard {
                    id: agents
                    overBackdrop: true
                    objectName: "agentsCard"
                    HelpAnchor.name: "agent.profile"
                    visible: pageState.agentsShown
                    width: parent.width
                    icon: "shield.lefthalf.filled.badge.checkmark"
                    palette: IconPalettes.purple
                    title: qsTr("AI agents")
                    subtitle: qsTr("Vigila learns where your AI agent apps connect and flags anything new.")
                    Staggered { index: 1; target: agents }

                    Item {
                        width: parent.width
                        height: 72
                        MascotPicture {
                            anchors.right: parent.right
                            height: 72
                            picture: "MascotAgent"
                            shadowRadius: 12
                            shadowOpacity: 0.45
                        }
                    }
                    Repeater {
                        model: pageState.agents
                        delegate: Row {
                            required property var modelData
                            spacing: 8
                            MascotPicture {
                                anchors.verticalCenter: parent.verticalCenter
                                height: 44
                                picture: modelData.art
                                shadowOpacity: 0.5
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 2
                                Text {
                                    text: modelData.name
                                    textFormat: Text.PlainText
                                    color: Theme.textPrimary
                                    font: AppFont.font(14, 500)
                                }
                                Text {
                                    text: modelData.state
                                    color: modelData.ready ? Theme.success : Theme.textTertiary
                                    font: AppFont.font(12)
                                }
                            }
                        }
                    }
                    Rectangle {
                        visible: pageState.agents.length > 0 && pageState.flags.length > 0
                        width: parent.width
                        height: 1
                        color: Theme.hairline
                    }
                    Repeater {
                        model: pageState.flags
                        delegate: AgentFlagRow {
                            required property var modelData
                            required property int index
                            width: agents.width - 48
                            flag: modelData
                            onApprove: pageState.approveFlag(index)
                            onBlock: pageState.blockFlag(index)
                        }
                    }
                    Text {
                        visible: !pageState.agentMode
                        width: parent.width
                        text: qsTr("To block new destinations instead of flagging them, choose the Agent profile mode.")
                        wrapMode: Text.Wrap
                        color: Theme.textTertiary
                        font: AppFont.font(12)
                    }
                }
            }
        }

        delegate: Item {
            id: line
            required property var card
            required property int index
            width: list.width
            height: wide.implicitHeight

            SuggestionWideCard {
                id: wide
                objectName: "suggestionCard" + line.index
                x: page.columnX
                width: page.columnWidth
                overBackdrop: true
                texts: line.card
                expanded: line.card.expanded === true
                logos: page.logos
                onPrimary: pageState.primary(line.index)
                onSecondary: pageState.secondary(line.index)
                onToggleDetails: pageState.toggleDetails(line.index)

                // Made only while they show: a closed card that scrolls into view then has
                // only its own rows to fill in.
                Loader {
                    width: parent.width
                    active: wide.detailsShown
                    sourceComponent: SuggestionDetails {
                        texts: line.card
                        onAnswered: (block, scope) => pageState.answer(line.index, block, scope)
                    }
                }
                Staggered {
                    target: wide
                    index: line.index + 2
                    progress: KitEnvironment.reduceMotion || KitEnvironment.snapshotMode || line.index >= 6 ? 1 : 0
                }
            }
        }

        footer: Item {
            width: list.width
            height: pageState.suggestionCount === 0 ? empty.height + 24 : 24
            EmptyState {
                id: empty
                objectName: "suggestionsEmpty"
                visible: pageState.suggestionCount === 0
                x: page.columnX
                width: page.columnWidth
                height: Math.max(360, implicitHeight)
                symbol: "checkmark.seal"
                palette: IconPalettes.purple
                title: qsTr("Nothing to review")
                message: qsTr("Vigila has a rule for every connection it has seen.")
                Staggered { index: 2 }
            }
        }

        // A help request brings its control to the middle, once the page has settled.
        SequentialAnimation {
            id: toAnchor
            PauseAnimation { duration: 120 }
            ScriptAction {
                script: {
                    const offset = PageAnchors.scrollTarget(list, page.helpAnchor)
                    if (offset >= 0) list.contentY = offset + list.originY
                }
            }
        }
    }
    onHelpAnchorChanged: if (helpAnchor !== "" && !KitEnvironment.snapshotMode) toAnchor.restart()
    Component.onCompleted: if (helpAnchor !== "" && !KitEnvironment.snapshotMode) toAnchor.restart()

    Popup {
        id: sheet
        objectName: "reviewSheet"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        visible: pageState.review !== null
        onClosed: pageState.closeReview()
        background: Rectangle {
            color: Theme.sheetTop
            radius: 14
        }
        contentItem: SwipeReviewView {
            review: pageState.review
            cards: pageState.reviewCards
            logos: page.logos
            onDismissed: sheet.close()
        }
    }
}
