import QtQuick
import Sentora.Kit

// Two small arrow buttons stacked on a faint plate, for stepping a number up or down. It keeps no
// value: `canIncrease` and `canDecrease` say which way is open, and a click emits `increased`
// or `decreased`. `label` names it for accessibility.
Item {
    id: stepper

    property string label
    property bool canIncrease: true
    property bool canDecrease: true
    signal increased()
    signal decreased()

    implicitWidth: 18
    implicitHeight: 24

    Accessible.role: Accessible.SpinBox
    Accessible.name: stepper.label
    Accessible.onIncreaseAction: if (stepper.canIncrease) stepper.increased()
    Accessible.onDecreaseAction: if (stepper.canDecrease) stepper.decreased()
    activeFocusOnTab: !KitEnvironment.snapshotMode
    Keys.onUpPressed: if (stepper.canIncrease) stepper.increased()
    Keys.onDownPressed: if (stepper.canDecrease) stepper.decreased()

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.08)
        border.width: 1
        border.color: stepper.activeFocus ? Theme.accentSoft : Qt.rgba(1, 1, 1, 0.08)
    }
    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 6
        height: 1
        color: Theme.hairline
    }
    Repeater {
        model: [{ up: true }, { up: false }]
        delegate: Item {
            id: half
            required property var modelData
            readonly property bool open: modelData.up ? stepper.canIncrease : stepper.canDecrease
            objectName: modelData.up ? "increase" : "decrease"
            y: modelData.up ? 0 : stepper.height / 2
            width: stepper.width
            height: stepper.height / 2
            Symbol {
                anchors.centerIn: parent
                symbol: half.modelData.up ? "chevron.up" : "chevron.down"
                pointSize: 7
                color: Theme.textPrimary
                opacity: half.open ? (area.pressed ? 0.6 : 1) : 0.3
            }
            MouseArea {
                id: area
                anchors.fill: parent
                enabled: half.open && !KitEnvironment.snapshotMode
                cursorShape: Qt.PointingHandCursor
                onClicked: half.modelData.up ? stepper.increased() : stepper.decreased()
            }
        }
    }
}
