import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Kit
import Sentora.RulesEditor

// The details of a simple row: every technical fact of the rule, then its Quick switch and its
// Edit… and Delete buttons.
Column {
    id: details

    property var facts: []
    property bool quick: false
    signal quickRequested(bool on)
    signal editRequested()
    signal deleteRequested()

    spacing: 10

    GridLayout {
        columns: 2
        columnSpacing: 14
        rowSpacing: 4
        width: details.width
        Repeater {
            model: details.facts
            delegate: Text {
                required property var modelData
                required property int index
                Layout.row: index
                Layout.column: 0
                text: modelData.label
                color: Qt.rgba(1, 1, 1, 0.55)
                font: AppFont.font(12, 400)
            }
        }
        Repeater {
            model: details.facts
            delegate: TextEdit {
                required property var modelData
                required property int index
                Layout.row: index
                Layout.column: 1
                Layout.fillWidth: true
                // Selectable and copied as it stands.
                text: modelData.value
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.NoWrap
                clip: true
                color: Qt.rgba(1, 1, 1, 0.65)
                font: AppFont.font(12, 400)
            }
        }
    }
    Item {
        width: details.width
        height: actions.implicitHeight
        KestSwitch {
            anchors.verticalCenter: parent.verticalCenter
            checked: details.quick
            tint: Theme.accent
            text: qsTr("Quick: check before every other rule")
            onToggled: on => details.quickRequested(on)
            ToolTip.visible: quickHover.hovered && !KitEnvironment.snapshotMode
            ToolTip.text: qsTr("Quick: the first quick rule that matches decides, before any other rule (like pf)")
            HoverHandler { id: quickHover }
        }
        Row {
            id: actions
            anchors.right: parent.right
            spacing: 10
            ActionButton {
                primary: false
                compact: true
                text: qsTr("Edit…")
                onClicked: details.editRequested()
            }
            ActionButton {
                primary: false
                compact: true
                destructive: true
                text: qsTr("Delete")
                onClicked: details.deleteRequested()
            }
        }
    }
}
