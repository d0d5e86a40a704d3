import QtQuick
import QtQuick.Controls
import Sentora.Kit

// About what time it is at the destination, and whether it is night there.
Row {
    id: chip

    property string text
    property bool night: false

    spacing: 4
    Symbol {
        anchors.verticalCenter: parent.verticalCenter
        symbol: chip.night ? "moon.fill" : "sun.max.fill"
        pointSize: 11
        color: chip.night ? Qt.rgba(0.992, 0.902, 0.541, 1) : Qt.rgba(0.984, 0.749, 0.141, 1)
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: chip.text
        textFormat: Text.PlainText
        color: Theme.textSecondary
        font: AppFont.font(12)
        elide: Text.ElideRight
    }
    HoverHandler { id: hovered }
    ToolTip.visible: hovered.hovered
    ToolTip.text: chip.night ? qsTr("It's night there. A connection that's busy at night is worth a look.")
                             : qsTr("It's daytime there.")
}
