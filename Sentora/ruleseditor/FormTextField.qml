import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.RulesEditor

// A text field of the rule editor: borderless white text inside the kit's quiet outline. It
// shows `text` and reports each edit; the sheet decides what the field then holds.
GlowOutline {
    id: field

    property string text
    property string placeholder
    property real fontSize: 14
    property real horizontalPadding: 10
    property real verticalPadding: 7
    signal edited(string value)
    // Return in the field: the form's Add rule / Save.
    signal submitted()

    radius: 10
    implicitWidth: 200
    implicitHeight: input.implicitHeight + 2 * verticalPadding

    TextField {
        id: input
        x: field.horizontalPadding
        width: field.width - 2 * field.horizontalPadding
        anchors.verticalCenter: parent.verticalCenter
        padding: 0
        text: field.text
        placeholderText: field.placeholder
        placeholderTextColor: Qt.rgba(1, 1, 1, 0.4)
        color: "white"
        font: AppFont.font(field.fontSize, 400)
        background: null
        selectByMouse: true
        // The sheet may keep other text than was typed (a host out of a pasted address, a name
        // without the blank typed after it): the field then shows what it keeps.
        onTextEdited: {
            field.edited(text)
            if (text !== field.text) text = field.text
        }
        onAccepted: field.submitted()
    }
    onTextChanged: if (input.text !== text) input.text = text
}
