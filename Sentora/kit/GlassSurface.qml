import QtQuick
import Sentora.Kit

// The dark rounded plate every card and panel sits on: the surface fill with a faint sheen on
// its upper half, a hairline outline over the content and a soft shadow. It takes exactly its
// content's size; the content goes in as children. `interactive` is kept for callers and does
// not change the drawing.
Item {
    id: surface

    property real radius: Theme.cardRadius
    property bool interactive: false
    // The plate lies straight on the window's backdrop, nothing else beneath it: its inside is
    // then drawn opaque in place of the backdrop (see BandedDrawing).
    property bool overBackdrop: false
    // The one opaque colour that lies beneath the plate and its shadow, when known: the plate is
    // then drawn opaque, laid over it (see BandedDrawing).
    property color beneath: "transparent"
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    PlateDrawing {
        x: -margin
        y: -margin
        width: surface.width + 2 * margin
        height: surface.height + 2 * margin
        radius: surface.radius
        part: "plate"
        overBackdrop: surface.overBackdrop
        beneath: surface.beneath
        reduceTransparency: KitEnvironment.reduceTransparency
        snapshotMode: SnapshotMode.value
    }
    Item {
        id: holder
        anchors.fill: parent
    }
    PlateDrawing {
        x: -margin
        y: -margin
        width: surface.width + 2 * margin
        height: surface.height + 2 * margin
        radius: surface.radius
        part: "outline"
        increaseContrast: KitEnvironment.increaseContrast
    }
}
