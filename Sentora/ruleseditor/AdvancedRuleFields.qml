import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Kit
import Sentora.MainWindow
import Sentora.RulesEditor

// The rarely needed fields of the rule editor, in a grid of labels and controls: direction,
// protocol, ports, profile, group, note, Quick and whether the rule is on.
Column {
    id: fields

    required property RuleEditSheetState editor

    GridLayout {
        width: fields.width
        columns: 2
        columnSpacing: 14
        rowSpacing: 12

        component Label: Text {
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            color: Qt.rgba(1, 1, 1, 0.65)
            font: AppFont.font(12, 400)
        }

        Label { text: qsTr("Direction") }
        PillPicker {
            selection: fields.editor.direction
            options: [{value: "outbound", title: qsTr("Outgoing")}, {value: "inbound", title: qsTr("Incoming")},
                      {value: "both", title: qsTr("Both")}]
            onPicked: value => fields.editor.direction = value
        }

        Label { text: qsTr("Protocol") }
        PillPicker {
            selection: fields.editor.proto
            options: [{value: "any", title: qsTr("Any", "Protocol: any")}, {value: "tcp", title: "TCP"},
                      {value: "udp", title: "UDP"}]
            onPicked: value => fields.editor.proto = value
        }

        Label { text: qsTr("Port") }
        Row {
            spacing: 6
            FormTextField {
                width: 80
                radius: 8
                fontSize: 14
                horizontalPadding: 8
                verticalPadding: 5
                placeholder: qsTr("any")
                text: fields.editor.portLow
                onEdited: value => fields.editor.portLow = value
                onSubmitted: fields.editor.commit()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("to")
                color: Qt.rgba(1, 1, 1, 0.55)
                font: AppFont.font(14, 400)
            }
            FormTextField {
                width: 80
                radius: 8
                horizontalPadding: 8
                verticalPadding: 5
                text: fields.editor.portHigh
                onEdited: value => fields.editor.portHigh = value
                onSubmitted: fields.editor.commit()
            }
        }

        Label { text: qsTr("Profile") }
        SettingsPicker {
            Layout.maximumWidth: 220
            label: qsTr("Profile")
            titles: [qsTr("All profiles")].concat(fields.editor.profiles)
            current: fields.editor.profileIndex
            onChosen: entry => fields.editor.chooseProfile(entry)
        }

        Label { text: qsTr("Group") }
        FormTextField {
            Layout.preferredWidth: 220
            radius: 8
            horizontalPadding: 8
            verticalPadding: 5
            placeholder: qsTr("e.g. Work, Blocklists")
            text: fields.editor.group
            onEdited: value => fields.editor.group = value
            onSubmitted: fields.editor.commit()
        }

        Label { text: qsTr("Note") }
        FormTextField {
            Layout.fillWidth: true
            radius: 8
            horizontalPadding: 8
            verticalPadding: 5
            placeholder: qsTr("Optional")
            text: fields.editor.note
            onEdited: value => fields.editor.note = value
            onSubmitted: fields.editor.commit()
        }

        Label { text: qsTr("Quick") }
        KestSwitch {
            checked: fields.editor.quick
            tint: Theme.accent
            text: qsTr("Check this rule before all others")
            onToggled: on => fields.editor.quick = on
            ToolTip.visible: quickHover.hovered && !KitEnvironment.snapshotMode
            ToolTip.text: qsTr("Quick: the first quick rule that matches decides, before any other rule (like pf)")
            HoverHandler { id: quickHover }
        }

        Label { text: qsTr("Turned on") }
        KestSwitch {
            checked: fields.editor.ruleEnabled
            tint: Theme.accent
            text: qsTr("Rule is active")
            onToggled: on => fields.editor.ruleEnabled = on
        }
    }
}
