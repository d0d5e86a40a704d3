import QtQuick
import QtQuick.Controls
import Sentora.Kit

// The flag of a country code (any case, spaces allowed), `flagHeight` high and four thirds as
// wide, with the country's name as tooltip. Without a flag it draws nothing and takes no room.
Item {
    id: view

    property string country
    property real flagHeight: 12

    visible: drawing.present
    implicitWidth: drawing.present ? flagHeight * 4 / 3 : 0
    implicitHeight: drawing.present ? flagHeight : 0
    Accessible.role: Accessible.Graphic
    Accessible.name: Flags.name(country)

    FlagDrawing {
        id: drawing
        anchors.fill: parent
        image: Flags.image(view.country)
    }
    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered
    ToolTip.text: Flags.name(country)
}
