import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Kit

// The page's search field: a magnifier, the text and, while there is text, a clear button.
Rectangle {
    id: field

    property string text
    property string prompt: qsTr("Search apps, websites, addresses")
    property bool snapshot: false
    signal edited(string value)

    implicitHeight: 34
    radius: 10
    color: Qt.rgba(1, 1, 1, 0.06)
    border.color: input.activeFocus ? Theme.accent : Qt.rgba(1, 1, 1, 0.08)

    Row {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 6

        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "magnifyingglass"
            pointSize: 12
            color: Qt.rgba(1, 1, 1, 0.55)
        }
        TextField {
            id: input
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 50
            visible: !field.snapshot
            text: field.text
            placeholderText: field.prompt
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.55)
            color: "white"
            font: AppFont.font(14, 400)
            background: null
            onTextEdited: field.edited(text)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: field.snapshot
            // The still drawing of the field's prompt, cut as the live field cuts it.
            width: input.width
            text: field.prompt
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Qt.rgba(1, 1, 1, 0.55)
            font: AppFont.font(14, 400)
        }
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text !== ""
            symbol: "xmark.circle.fill"
            pointSize: 12
            color: Qt.rgba(1, 1, 1, 0.55)
            Accessible.name: qsTr("Clear search")
            TapHandler { onTapped: field.edited("") }
        }
    }
}
