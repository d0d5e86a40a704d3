import QtQuick
import Sentora.Kit

// A switch's face without behaviour: a capsule track, filled with `tint` when on, and a white
// knob that lies at the trailing end when on. `small` is 32 by 18 points, otherwise 26 by 15.
// `animated` lets the next change slide instead of jumping.
Item {
    id: drawing

    property bool on: false
    property color tint: Theme.accent
    property bool small: true
    property bool animated: false

    implicitWidth: small ? 32 : 26
    implicitHeight: small ? 18 : 15

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: drawing.on ? drawing.tint : Qt.rgba(1, 1, 1, 0.18)
        Behavior on color {
            enabled: drawing.animated
            ColorAnimation { duration: 250; easing.type: Easing.OutCubic }
        }
    }
    // The knob's shadow: black at a quarter, half a point down, softened by one point.
    Rectangle {
        x: knob.x - 0.5
        y: knob.y
        width: knob.width + 1
        height: knob.height + 1
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.25)
    }
    Rectangle {
        id: knob
        y: 2
        x: drawing.on ? drawing.width - width - 2 : 2
        width: drawing.height - 4
        height: width
        radius: width / 2
        color: "white"
        Behavior on x {
            enabled: drawing.animated
            // A short spring that barely overshoots.
            NumberAnimation { duration: 250; easing.type: Easing.OutBack; easing.overshoot: 0.6 }
        }
    }
}
