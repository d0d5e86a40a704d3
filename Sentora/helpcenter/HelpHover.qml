import QtQuick
import QtQuick.Controls
import Sentora.HelpCenter
import Sentora.Kit
import Sentora.Scheduling

// Hover help for the control it is put in: `HelpHover { topicID: "page.home"; scheduler: … }`.
// Resting the pointer on the control opens the topic's card beside its trailing edge; the card
// stays while the pointer is on the control or on the card. A still picture opens it with
// `open()`.
Item {
    id: hover

    property alias topicID: machine.topicID
    property alias scheduler: machine.scheduler
    readonly property alias shown: machine.shown
    readonly property alias hoverState: machine

    anchors.fill: parent
    Accessible.ignored: true

    function open() { card.open() }

    HelpHoverState { id: machine }
    HoverHandler {
        enabled: !KitEnvironment.snapshotMode
        onHoveredChanged: hovered ? machine.enterControl() : machine.leaveControl()
    }
    Connections {
        target: machine
        function onShownChanged() { machine.shown ? card.open() : card.close() }
    }

    Popup {
        id: card
        objectName: "helpHoverCard"
        x: hover.width + 10
        y: (hover.height - height) / 2
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: machine.dismissed()
        background: Item {}
        contentItem: HelpHoverCard {
            topic: machine.topic
            HoverHandler {
                enabled: !KitEnvironment.snapshotMode
                onHoveredChanged: hovered ? machine.enterCard() : machine.leaveCard()
            }
        }
    }
}
