import QtQuick
import Sentora.Kit

// A terminal command the user may run by hand: a label, the command (selectable) and its copy
// button, which says "Copied" once it was pressed. A narrow row wraps.
Flow {
    id: row

    property string label
    property string command
    property bool copied: false
    signal copyRequested()

    spacing: 8

    Text {
        height: copyButton.height
        verticalAlignment: Text.AlignVCenter
        text: row.label
        font: AppFont.font(12)
        color: Theme.textTertiary
    }
    TextEdit {
        height: copyButton.height
        verticalAlignment: TextEdit.AlignVCenter
        text: row.command
        textFormat: TextEdit.PlainText
        readOnly: true
        selectByMouse: true
        font: AppFont.font(12, 400, "monospaced")
        color: Theme.textPrimary
        selectionColor: Theme.accent
    }
    ActionButton {
        id: copyButton
        primary: false
        compact: true
        text: row.copied ? qsTr("Copied") : qsTr("Copy")
        onClicked: row.copyRequested()
    }
}
