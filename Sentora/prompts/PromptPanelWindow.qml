import QtQuick
import QtQuick.Window
import Sentora.Kit
import Sentora.Prompts

// The floating prompt panel: the card of the queue's head, its height following the card. The
// window's flags and place are set by the application as it shows it.
Window {
    id: panel

    required property var prompt
    // Which popover is open at first: "", "options", "details" or "why" (still pictures).
    property string openPopover: ""
    // A still picture's variant: the popover it shows open.
    function showVariant(variant) { openPopover = variant }
    // Drawn once where no screen shows it, before the first prompt, with every part of the card.
    property bool drawnOutOfSight: false

    title: "Sentora"
    width: 460
    // Out of sight the window is one line high and the card, laid out at its own height, runs
    // past it: every part is still drawn once, while the frame buffers the window keeps while
    // hidden stay a line high instead of the whole card's.
    height: drawnOutOfSight ? 1 : cardHeight
    readonly property real cardHeight: fontRoot.item ? Math.max(1, fontRoot.item.implicitHeight) : 300
    color: "#08070B"

    AppFontRoot {
        id: fontRoot
        width: parent.width
        height: panel.drawnOutOfSight ? panel.cardHeight : parent.height
        content: Component {
            PromptCard {
                prompt: panel.prompt
                openPopover: panel.openPopover
                everyPart: panel.drawnOutOfSight
            }
        }
    }
}
