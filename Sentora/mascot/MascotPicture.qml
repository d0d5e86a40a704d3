import QtQuick
import Qt5Compat.GraphicalEffects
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
    Accessible.ignored: true

    Item {
        width: mascot.width
        height: mascot.height
        Image {
            id: image
            anchors.fill: parent
            sourceSize.height: mascot.height
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            source: "image://mascot/" + mascot.picture
            // With glass off the picture goes without its shadow.
            visible: KitEnvironment.plainGlass
        }
        DropShadow {
            visible: !KitEnvironment.plainGlass
            anchors.fill: image
            source: image
            cached: true
            verticalOffset: mascot.shadowOffset
            radius: mascot.shadowRadius
            samples: 2 * mascot.shadowRadius + 1
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, mascot.shadowOpacity)
        }
    }
}
