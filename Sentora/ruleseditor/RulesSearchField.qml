import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.RulesEditor

// The Rules page's search box: a magnifier, the text and, while there is text, a clear button,
// inside the kit's outline. A still picture draws the prompt in place of the live field.
GlowOutline {
    id: field

    property string text
    property string prompt
    signal edited(string value)

    radius: 10
    implicitHeight: row.implicitHeight + 14

    Row {
        id: row
        x: 10
        y: 7
        width: field.width - 20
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
            width: parent.width - 18 - (clear.visible ? clear.width + parent.spacing : 0)
            visible: !KitEnvironment.snapshotMode
            padding: 0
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
            visible: KitEnvironment.snapshotMode
            width: input.width
            text: field.text !== "" ? field.text : field.prompt
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: field.text !== "" ? "white" : Qt.rgba(1, 1, 1, 0.55)
            font: AppFont.font(14, 400)
        }
        Symbol {
            id: clear
            anchors.verticalCenter: parent.verticalCenter
            visible: field.text !== ""
            symbol: "xmark.circle.fill"
            pointSize: 12
            color: Qt.rgba(1, 1, 1, 0.55)
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Clear search")
            Accessible.onPressAction: field.edited("")
            TapHandler { onTapped: field.edited("") }
        }
    }
}
