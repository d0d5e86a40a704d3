import QtQuick
import QtQuick.Controls
import Sentora.Kit

// A status chip that opens something: the chip's symbol and title on a faint glass plate that
// lights up under the pointer, with a line of hover help.
AbstractButton {
    id: button

    property string symbol
    property string title
    property color status: Theme.accent
    property bool compact: false
    property string help

    // Its width with the title shown, whether it shows or not: what a toolbar measures.
    readonly property real fullWidth: leftPadding + 26 + 8 + titleMetrics.advanceWidth + 12

    hoverEnabled: true
    padding: 6
    rightPadding: compact ? 6 : 12
    Accessible.name: title
    Accessible.description: help

    TextMetrics {
        id: titleMetrics
        font: AppFont.font(13, 500)
        text: button.title
    }
    contentItem: StatusChipLabel {
        symbol: button.symbol
        title: button.title
        status: button.status
        compact: button.compact
        font: AppFont.font(13, 500)
    }
    background: Rectangle {
        radius: height / 2
        color: button.hovered ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Theme.stroke
    }
    ToolTip.visible: hovered && help !== ""
    ToolTip.delay: 600
    ToolTip.text: help
}
