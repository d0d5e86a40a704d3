import QtQuick
import Sentora.Kit

// A dark rounded plate behind its content with, over it, a glowing violet gradient outline when
// `active` or a faint line otherwise. It takes its content's size; only the outline glows.
Item {
    id: outline

    property real radius: Theme.glowButtonRadius
    property bool active: false
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    GlowOutlineDrawing {
        x: -margin
        y: -margin
        width: outline.width + 2 * margin
        height: outline.height + 2 * margin
        radius: outline.radius
        part: "plate"
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    GlowOutlineDrawing {
        x: -margin
        y: -margin
        width: outline.width + 2 * margin
        height: outline.height + 2 * margin
        radius: outline.radius
        active: outline.active
        part: "outline"
    }
}
