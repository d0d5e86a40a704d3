import QtQuick
import Sentora.Kit

// Chips in as many columns of at least 150 points as fit, 8 points apart: `items` is a list of
// { title, action } (the title shown as it is, the action a function without arguments), each a
// chip with a pin.
Grid {
    id: grid

    property var items: []

    readonly property real cellWidth: (width - spacing * (columns - 1)) / columns

    width: parent ? parent.width : 150
    columns: Math.max(1, Math.floor((width + spacing) / (150 + spacing)))
    spacing: 8

    Repeater {
        model: grid.items
        delegate: Item {
            required property var modelData
            required property int index
            objectName: "chip" + index
            width: grid.cellWidth
            height: chip.implicitHeight
            Chip {
                id: chip
                width: Math.min(implicitWidth, parent.width)
                title: modelData.title
                symbol: "mappin"
                action: modelData.action
            }
        }
    }
}
