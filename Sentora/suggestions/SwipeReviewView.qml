import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos
import Sentora.Mascot
import Sentora.Suggestions

// The quick review: the suggestions one card at a time, answered by dragging the top card (right
// allows, left blocks), the arrow keys or the three round buttons, then a summary of the answers.
// The course of the review is `review`'s; this view draws it and forwards what the user does.
FocusScope {
    id: view

    property SwipeReview review
    // The cards' texts in review order (appName, appPath, destination, country, title, body,
    // symbol, suggestsBlock, time).
    property var cards: []
    property LogoStore logos
    readonly property bool finished: review ? review.finished : true
    readonly property bool animated: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode

    signal dismissed()

    implicitWidth: 560
    implicitHeight: column.implicitHeight + 48
    focus: true

    // Every key the review takes counts as handled, also when its answer is refused.
    Keys.onPressed: event => {
        if (!view.review) return
        switch (event.key) {
        case Qt.Key_Left: view.review.block(); break
        case Qt.Key_Right: view.review.allow(); break
        case Qt.Key_Down: view.review.skip(); break
        case Qt.Key_Escape: view.dismissed(); break
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (!view.finished) return
            view.dismissed()
            break
        default: return
        }
        event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.sheetTop
    }

    Column {
        id: column
        x: 24
        y: 24
        width: view.width - 48
        spacing: 18

        Column {
            width: parent.width
            spacing: 10
            Item {
                width: parent.width
                height: Math.max(36, titles.implicitHeight, close.height)
                MascotPicture {
                    id: mascot
                    anchors.verticalCenter: parent.verticalCenter
                    height: 36
                    picture: "MascotSuggestions"
                    shadowRadius: 0
                    shadowOpacity: 0
                }
                Column {
                    id: titles
                    anchors.left: mascot.right
                    anchors.leftMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        text: qsTr("Quick review")
                        color: Theme.textPrimary
                        font: AppFont.font(17, 600)
                    }
                    TabularText {
                        objectName: "reviewProgress"
                        text: view.review ? view.review.progressText : ""
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                }
                AbstractButton {
                    id: close
                    objectName: "reviewClose"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 26
                    height: 26
                    Accessible.name: qsTr("Close")
                    onClicked: view.dismissed()
                    background: Rectangle {
                        radius: 13
                        color: Qt.rgba(1, 1, 1, 0.05)
                    }
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            symbol: "xmark"
                            pointSize: 11
                            color: Theme.textSecondary
                        }
                    }
                }
            }
            Rectangle {
                width: parent.width
                height: 4
                radius: 2
                color: Qt.rgba(1, 1, 1, 0.08)
                Rectangle {
                    objectName: "reviewProgressBar"
                    height: parent.height
                    radius: 2
                    width: parent.width * (view.review ? view.review.progress : 0)
                    Behavior on width {
                        enabled: view.animated
                        NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
                    }
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.accent }
                        GradientStop { position: 1; color: Theme.accentSoft }
                    }
                }
            }
        }

        // The card stack: the top card and the two behind it, narrower and lower.
        Item {
            id: stack
            objectName: "reviewStack"
            visible: !view.finished
            width: parent.width
            height: 300

            // What the top card shows of its drag and fly-out; the review holds the real values.
            property real shownDrag: 0
            property real shownLeaving: 0
            // 1 just after the cards moved up a place, easing to 0: they rise into their places.
            property real rise: 0
            readonly property real offset: shownDrag + shownLeaving

            Repeater {
                model: 3
                delegate: SwipeCard {
                    id: card
                    required property int index
                    readonly property int position: view.review ? view.review.index + index : 0
                    readonly property real depth: index + stack.rise
                    objectName: "reviewCard" + index
                    visible: view.review !== null && position < view.review.count
                    texts: visible ? view.cards[position] || ({}) : ({})
                    logos: view.logos
                    onTop: index === 0
                    lean: index === 0 && view.review ? view.review.lean : 0
                    x: (stack.width - width) / 2 + (index === 0 ? stack.offset : 0)
                    y: (stack.height - height) / 2 + 14 * depth
                    z: 3 - index
                    scale: 1 - 0.05 * depth
                    opacity: index === 2 ? 0.55 : 1
                    transform: Rotation {
                        origin.x: card.width / 2
                        origin.y: card.height
                        angle: card.index === 0 ? stack.offset / 22 : 0
                    }
                }
            }
            // Only the top card is dragged, and only across.
            Item {
                id: grip
                objectName: "reviewGrip"
                x: (stack.width - 460) / 2
                y: (stack.height - 260) / 2
                width: 460
                height: 260
                z: 10
                DragHandler {
                    id: dragging
                    target: null
                    yAxis.enabled: false
                    dragThreshold: 10
                    enabled: !view.finished
                    onTranslationChanged: {
                        if (!active || !view.review) return
                        springBack.stop()
                        view.review.drag = translation.x
                        stack.shownDrag = translation.x
                    }
                    onActiveChanged: {
                        if (!active && view.review) view.review.release(translation.x)
                    }
                }
            }

            NumberAnimation {
                id: flyOut
                target: stack
                property: "shownLeaving"
                duration: 220
                easing.type: Easing.InQuad
            }
            NumberAnimation {
                id: springBack
                target: stack
                property: "shownDrag"
                to: 0
                duration: 300
                easing.type: Easing.OutCubic
            }
            NumberAnimation {
                id: rising
                target: stack
                property: "rise"
                from: 1
                to: 0
                duration: 250
                easing.type: Easing.OutCubic
            }
            Connections {
                target: view.review
                function onOffsetChanged() {
                    const review = view.review
                    if (review.leaving !== 0) {
                        stack.shownDrag = review.drag
                        flyOut.to = review.leaving
                        if (view.animated) flyOut.restart()
                        else stack.shownLeaving = review.leaving
                    } else if (stack.shownLeaving !== 0 || !view.animated) {
                        // The fly-out is over: the next card is on top, at rest.
                        flyOut.stop()
                        stack.shownLeaving = 0
                        stack.shownDrag = review.drag
                    } else if (!dragging.active && review.drag === 0 && stack.shownDrag !== 0) {
                        springBack.restart()
                    } else if (!dragging.active) {
                        stack.shownDrag = review.drag
                    }
                }
                function onIndexChanged() {
                    springBack.stop()
                    stack.shownDrag = 0
                    if (view.animated && !view.finished) rising.restart()
                }
            }
        }

        Row {
            visible: !view.finished
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 22
            RoundAnswerButton {
                objectName: "reviewBlock"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "xmark"
                diameter: 56
                tint: Theme.danger
                help: qsTr("Block (←)")
                Accessible.name: qsTr("Block")
                onClicked: view.review.block()
            }
            RoundAnswerButton {
                objectName: "reviewSkip"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "arrow.down"
                diameter: 42
                tint: Theme.textSecondary
                help: qsTr("Skip for now (↓)")
                Accessible.name: qsTr("Skip")
                onClicked: view.review.skip()
            }
            RoundAnswerButton {
                objectName: "reviewAllow"
                anchors.verticalCenter: parent.verticalCenter
                symbol: "checkmark"
                diameter: 56
                tint: Theme.success
                help: qsTr("Allow (→)")
                Accessible.name: qsTr("Allow")
                onClicked: view.review.allow()
            }
        }
        Text {
            visible: !view.finished
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Drag the card, or use ← → and ↓.")
            color: Theme.textTertiary
            font: AppFont.font(12)
        }

        // Once every card is answered.
        Item {
            objectName: "reviewSummary"
            visible: view.finished
            width: parent.width
            height: 380
            Column {
                anchors.centerIn: parent
                width: parent.width
                spacing: 14
                MascotPicture {
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 110
                    picture: "MascotPilot"
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("All reviewed")
                    color: Theme.textPrimary
                    font: AppFont.font(20, 600)
                }
                TabularText {
                    objectName: "reviewTally"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: view.review ? view.review.tallyText : ""
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Each answer made a rule and taught Vigila Pilot what you want.")
                    color: Theme.textTertiary
                    font: AppFont.font(12)
                }
                ActionButton {
                    objectName: "reviewDone"
                    anchors.horizontalCenter: parent.horizontalCenter
                    compact: true
                    text: qsTr("Done")
                    onClicked: view.dismissed()
                }
            }
        }
    }

    Component.onCompleted: forceActiveFocus()
}
