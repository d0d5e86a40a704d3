import QtQuick
import Qt5Compat.GraphicalEffects
import Sentora.Kit

// The glow "Show Me Where" puts on a control: a violet gradient line 6 points outside the
// control's corners (`radius`), a breathing glow and the "Here" badge above its trailing corner.
// It fades in and out with `shown` and takes no clicks; with motion reduced the glow holds still.
Item {
    id: highlight

    property real radius: 20
    property bool shown: false

    readonly property bool breathing: shown && !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode

    x: -6
    y: -6
    z: 1000
    width: parent ? parent.width + 12 : 0
    height: parent ? parent.height + 12 : 0
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Accessible.ignored: true
    Behavior on opacity {
        enabled: !KitEnvironment.snapshotMode
        NumberAnimation { duration: 250; easing.type: Easing.OutQuad }
    }

    // The line's shape, drawn only through the gradient that fills it.
    Rectangle {
        id: ring
        anchors.fill: parent
        radius: highlight.radius + 6
        color: "transparent"
        border.width: 3
        border.color: "white"
        visible: false
    }
    LinearGradient {
        id: line
        anchors.fill: parent
        source: ring
        start: Qt.point(0, 0)
        end: Qt.point(width, 0)
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.assistantStops[0] }
            GradientStop { position: 0.5; color: Theme.assistantStops[1] }
            GradientStop { position: 1; color: Theme.assistantStops[2] }
        }
        visible: false
    }
    Glow {
        id: glow
        anchors.fill: parent
        source: line
        color: Qt.rgba(0.545, 0.361, 0.965, 0.9)
        radius: 4
        samples: 29
        spread: 0.1
        transparentBorder: true
        SequentialAnimation on radius {
            running: highlight.breathing
            loops: Animation.Infinite
            NumberAnimation { from: 4; to: 14; duration: 700; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 14; to: 4; duration: 700; easing.type: Easing.InOutQuad }
            onRunningChanged: if (!running) glow.radius = 4
        }
    }

    HereBadge {
        objectName: "hereBadge"
        x: parent.width - width + 10
        y: -18
    }
}
