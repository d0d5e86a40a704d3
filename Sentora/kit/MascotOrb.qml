import QtQuick
import Qt5Compat.GraphicalEffects
import Sentora

// The mascot picture over a glow of `color`, in a square of 1.3 × `size`. Each time it comes on
// screen, or its picture changes, it takes one slow breath (0.8 s in, 0.8 s out), unless motion
// is reduced or the scene is a still picture. Decorative only.
Item {
    id: orb

    property real size: 118
    property color color: Theme.accent
    // The address of the picture.
    property url image

    implicitWidth: 1.3 * size
    implicitHeight: 1.3 * size
    Accessible.ignored: true

    Image {
        id: picture
        anchors.centerIn: parent
        width: 1.3 * orb.size
        height: 1.25 * orb.size
        source: orb.image
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        visible: false
    }
    // Draws the picture and its glow.
    DropShadow {
        id: glowing
        anchors.fill: picture
        source: picture
        color: Qt.rgba(orb.color.r, orb.color.g, orb.color.b, 0.45)
        radius: 22
        samples: 45
        verticalOffset: 6
    }

    SequentialAnimation {
        id: breath
        NumberAnimation { target: glowing; property: "scale"; to: 1.035; duration: 800; easing.type: Easing.InOutQuad }
        NumberAnimation { target: glowing; property: "scale"; to: 1.0; duration: 800; easing.type: Easing.InOutQuad }
    }
    function breathe() {
        breath.stop()
        glowing.scale = 1.0
        if (!KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode && orb.visible) breath.start()
    }
    onImageChanged: breathe()
    onVisibleChanged: breathe()
    Component.onCompleted: breathe()
}
