import QtQuick
import QtQuick.Controls
import Sentora.Kit

// A rounded text field of the settings sections: an optional symbol, then a borderless field
// whose placeholder is `prompt`. `text` follows what is typed; `submitted` is emitted when Return
// is pressed in it, and `editingFinished` on Return or when the field loses focus, for callers
// that act on the text.
Item {
    id: field

    property string prompt
    property string symbol
    property alias text: input.text
    signal submitted()
    signal editingFinished()

    width: parent ? parent.width : implicitWidth
    implicitWidth: 240
    implicitHeight: Math.max(input.implicitHeight, 17) + 16

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: Theme.surfaceInset
        border.width: 1
        border.color: Theme.hairline
    }
    Row {
        x: 12
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Symbol {
            visible: field.symbol !== ""
            anchors.verticalCenter: parent.verticalCenter
            symbol: field.symbol
            pointSize: 12
            color: Theme.textTertiary
        }
        TextField {
            id: input
            objectName: "input"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (field.symbol !== "" ? 12 * 1.2 + 8 : 0)
            padding: 0
            background: null
            placeholderText: field.prompt
            placeholderTextColor: Theme.textTertiary
            color: Theme.textPrimary
            selectionColor: Theme.accent
            font: AppFont.font(14)
            Accessible.name: field.prompt
            onAccepted: field.submitted()
            onEditingFinished: field.editingFinished()
        }
    }
}
