import QtQuick
import QtQuick.Controls
import Sentora.Home
import Sentora.Kit
import Sentora.Mascot

// The status block: the mascot, the headline and explanation of the protection status, and at
// most one recommended action.
Column {
    id: block

    required property HomeState state
    required property MascotViewHolder mascotHolder

    topPadding: 6
    spacing: 14

    MascotStage {
        anchors.horizontalCenter: parent.horizontalCenter
        connections: block.state.connections
        scheduler: block.state.scheduler
        holder: block.mascotHolder
        size: 110
        color: block.state.alarming ? Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.7) : Theme.accent
        image: block.state.statusMascot
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: block.state.headline
        font: AppFont.font(30, 500, "", "heading")
        color: Theme.textPrimary
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 520)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: block.state.detail
        font: AppFont.font(14)
        color: Theme.textSecondary
    }
    Item {
        visible: block.state.buttonKind !== "none"
        anchors.horizontalCenter: parent.horizontalCenter
        width: button.implicitWidth
        height: button.implicitHeight + 4

        GlowButton {
            id: button
            y: 4
            title: block.state.buttonTitle
            symbol: block.state.buttonSymbol
            onClicked: block.state.pressButton()
            ToolTip.visible: hover.hovered && block.state.buttonTooltip !== ""
            ToolTip.delay: 600
            ToolTip.text: block.state.buttonTooltip
            HoverHandler {
                id: hover
            }
        }
    }
}
