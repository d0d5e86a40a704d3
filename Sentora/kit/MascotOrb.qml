import QtQuick
import Sentora.Kit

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

    Item {
        id: breathing
        anchors.fill: parent

        // The picture over its shadow, painted once per size and colour: as a layered effect
        // the shadow would generate and compile its blur's shaders and keep render targets of
        // its own. The software renderer draws no effects, so there it goes without its shadow.
        GlowPicture {
            anchors.centerIn: parent
            width: 1.3 * orb.size + 2 * margin
            height: 1.25 * orb.size + 2 * margin
            source: orb.image
            shadowColor: Qt.rgba(orb.color.r, orb.color.g, orb.color.b, 0.45)
            shadowRadius: 22
            shadowOffset: Qt.point(0, 6)
            effects: !KitEnvironment.plainGlass
        }
    }

    SequentialAnimation {
        id: breath
        NumberAnimation { target: breathing; property: "scale"; to: 1.035; duration: 800; easing.type: Easing.InOutQuad }
        NumberAnimation { target: breathing; property: "scale"; to: 1.0; duration: 800; easing.type: Easing.InOutQuad }
    }
    function breathe() {
        breath.stop()
        breathing.scale = 1.0
        if (!KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode && orb.visible) breath.start()
    }
    onImageChanged: breathe()
    onVisibleChanged: breathe()
    Component.onCompleted: breathe()
}
