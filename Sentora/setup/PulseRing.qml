import QtQuick
import Sentora.Kit
import Sentora.Setup

// A light violet ring over a control that the user should click: it grows to `fullScale` while
// it fades, and starts again, every 1.4 s. With reduced motion, or in a still picture, it stands
// at rest: scale 1, 80 % opacity.
Rectangle {
    id: ring

    property real fullScale: 1.35
    readonly property bool pulsing: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode && visible

    color: "transparent"
    border.width: 2
    border.color: Qt.rgba(167 / 255, 139 / 255, 250 / 255, 1)
    scale: 1
    opacity: 0.8

    ParallelAnimation {
        running: ring.pulsing
        loops: Animation.Infinite
        onStopped: {
            ring.scale = 1
            ring.opacity = 0.8
        }
        NumberAnimation { target: ring; property: "scale"; from: 1; to: ring.fullScale; duration: 1400; easing.type: Easing.OutQuad }
        NumberAnimation { target: ring; property: "opacity"; from: 0.8; to: 0; duration: 1400; easing.type: Easing.OutQuad }
    }
}
