import QtQuick
import Sentora.Kit
import Sentora.Mascot

// A flat mascot picture beside a page's headline: the named picture, square, with a violet shadow
// under it, making its entrance each time it comes on screen. Decoration only: hidden from
// accessibility. Give it a height; its width follows.
MascotEntrance {
    id: mascot

    // The picture's name, as "MascotActivity".
    property string picture
    property real shadowRadius: 10
    property real shadowOffset: 4
    property real shadowOpacity: 0.5

    width: height
    // The square of the picture: the shadow's room round it takes no room in a layout.
    implicitWidth: height
    implicitHeight: height
    Accessible.ignored: true

    // The picture over its shadow, drawn once per size: as a layered effect the shadow would
    // generate and compile its blur's shaders and keep render targets of its own. With glass off
    // the picture goes without its shadow.
    GlowPicture {
        x: -margin
        y: -margin
        width: mascot.width + 2 * margin
        height: mascot.height + 2 * margin
        source: "image://mascot/" + mascot.picture
        shadowColor: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, mascot.shadowOpacity)
        shadowRadius: mascot.shadowRadius
        shadowOffset: Qt.point(0, mascot.shadowOffset)
        effects: !KitEnvironment.plainGlass
    }
}
