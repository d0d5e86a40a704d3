import QtQuick
import Sentora.Kit

// The segmented choice: a dark capsule track with one capsule per option, the chosen one lit in
// the accent. `options` is a list of { value, title }; the caller owns `selection` and sets it
// from `picked`. Options are told apart by position, so two may share a value.
Item {
    id: picker

    property var selection
    property var options: []
    signal picked(var value)

    implicitWidth: row.implicitWidth + 6
    implicitHeight: row.implicitHeight + 6

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.surfaceRaised
    }
    Row {
        id: row
        x: 3
        y: 3
        spacing: 2

        Repeater {
            model: picker.options
            delegate: Item {
                id: item
                required property var modelData
                required property int index
                readonly property bool selected: modelData.value === picker.selection

                objectName: "option" + index
                implicitWidth: label.implicitWidth + 24
                implicitHeight: label.implicitHeight + 10
                Accessible.role: Accessible.Button
                Accessible.name: label.text
                Accessible.selected: item.selected
                Accessible.onPressAction: picker.picked(item.modelData.value)

                Rectangle {
                    visible: item.selected
                    anchors.fill: parent
                    radius: height / 2
                    color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.28)
                    border.width: 1
                    border.color: Qt.rgba(Theme.accentSoft.r, Theme.accentSoft.g, Theme.accentSoft.b, 0.8)
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: item.modelData.title
                    color: item.selected ? Theme.textPrimary : Theme.textSecondary
                    font: AppFont.font(12, 500)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: picker.picked(item.modelData.value)
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: "transparent"
        border.width: 1
        border.color: Theme.stroke
    }
}
