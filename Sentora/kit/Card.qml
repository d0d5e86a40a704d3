import QtQuick
import Sentora.Kit

// The caller's content with an inner margin on the glass plate, spanning the width it is given.
GlassSurface {
    id: card

    property real padding: 16
    default property alias body: column.data

    radius: Theme.cardRadius
    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    Column {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 8
    }
}
