import QtQuick
import Qt5Compat.GraphicalEffects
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

        // Drawn by its glow; the software renderer draws no effects, so there it shows itself.
        Image {
            id: picture
            anchors.centerIn: parent
            width: 1.3 * orb.size
            height: 1.25 * orb.size
            source: orb.image
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            visible: KitEnvironment.plainGlass
        }
        // Made only while the orb shows: the shadow's blur shader is generated as it is made,
        // which a hidden orb (a page whose 3D figure stands in for it) need not wait for.
        Loader {
            anchors.fill: picture
            active: orb.visible && !KitEnvironment.plainGlass
            sourceComponent: DropShadow {
                source: picture
                color: Qt.rgba(orb.color.r, orb.color.g, orb.color.b, 0.45)
                radius: 22
                samples: 45
                verticalOffset: 6
                // The orb breathes by scaling: the shadow is blurred once, not on every frame.
                cached: true
            }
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
