import QtQuick
import QtQuick.Controls
import Sentora.Kit

// The call-to-action button: `primary` is a violet gradient with a glow for a card's main action,
// otherwise a faint white glass for the alternatives; `compact` is the smaller size. It lights up
// under the pointer, shrinks a little while pressed and fades when disabled. `highlighted` shows
// the pointer's look without a pointer (still pictures).
Button {
    id: button

    property bool primary: true
    property bool compact: false
    // A destructive action reads in red.
    property bool destructive: false
    // A symbol before the title, by its name; none when empty.
    property string symbol: ""
    // Work under way: a small spinning ring before the title, in place of the symbol.
    property bool busy: false
    readonly property bool lit: hovered || highlighted

    hoverEnabled: true
    leftPadding: compact ? 10 : 16
    rightPadding: leftPadding
    topPadding: compact ? 5 : 8
    bottomPadding: topPadding
    font: compact ? AppFont.font(12, 600) : AppFont.font(14, 500)
    opacity: enabled ? 1 : 0.45
    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 6
            Canvas {
                id: spinner
                visible: button.busy
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                onPaint: {
                    const context = getContext("2d")
                    context.reset()
                    context.strokeStyle = Theme.accentPale
                    context.lineWidth = 1.5
                    context.lineCap = "round"
                    context.beginPath()
                    context.arc(width / 2, height / 2, width / 2 - 1, 0, 1.5 * Math.PI)
                    context.stroke()
                }
                RotationAnimation on rotation {
                    running: spinner.visible && !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
                    loops: Animation.Infinite
                    from: 0
                    to: 360
                    duration: 900
                }
            }
            Symbol {
                visible: button.symbol !== "" && !button.busy
                anchors.verticalCenter: parent.verticalCenter
                symbol: button.symbol
                pointSize: button.compact ? 12 : 14
                color: title.color
            }
            Text {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.destructive ? Theme.danger : Theme.textPrimary
            }
        }
    }

    background: Item {
        implicitWidth: 40
        implicitHeight: 24

        // Drawn as a picture of the effect's glow: the panel that asks about connections keeps
        // this button drawn and ready, and an effect would keep a compiled program of its own.
        RectangleGlow {
            visible: button.primary
            anchors.fill: face
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            cornerRadius: Theme.buttonRadius + glowRadius
            glowRadius: button.lit ? 6 : 4
            spread: 0.1
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, button.lit ? 0.55 : 0.35)
            Behavior on glowRadius { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
            Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }
        }
        Rectangle {
            id: face
            anchors.fill: parent
            radius: Theme.buttonRadius
            border.width: 0.75
            border.color: Qt.rgba(1, 1, 1, button.primary ? 0.18 : 0.12)
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: !button.primary ? Qt.rgba(1, 1, 1, button.lit ? 0.16 : 0.10)
                         : button.lit ? Theme.accentBright
                         : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.95)
                }
                GradientStop {
                    position: 1
                    color: !button.primary ? Qt.rgba(1, 1, 1, button.lit ? 0.16 : 0.10)
                         : button.lit ? Theme.accent
                         : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.85)
                }
            }
        }
    }
}
