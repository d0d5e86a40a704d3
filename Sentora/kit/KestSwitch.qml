import QtQuick
import Sentora.Kit

// The application's on/off switch: the label, then a drawn switch that glows in its tint when
// on. It keeps no value of its own: a click asks for the other value through `toggled`, and the
// caller sets `checked`. The switch slides on a click, at once with less motion.
Item {
    id: control

    property bool checked: false
    property color tint: Theme.accent
    property string text
    property bool labelHidden: false
    signal toggled(bool on)

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Accessible.role: Accessible.CheckBox
    Accessible.name: control.text
    Accessible.checkable: true
    Accessible.checked: control.checked
    Accessible.description: control.checked ? qsTr("On", "Switch state") : qsTr("Off", "Switch state")
    Accessible.onToggleAction: control.toggled(!control.checked)
    Accessible.onPressAction: control.toggled(!control.checked)

    Row {
        id: row
        spacing: 8

        Text {
            visible: !control.labelHidden && control.text !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            color: Theme.textPrimary
            font: AppFont.font(13)
            Accessible.ignored: true
        }
        Item {
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: face.implicitWidth
            implicitHeight: face.implicitHeight
            opacity: control.enabled ? 1.0 : 0.4
            Accessible.ignored: true

            RectangleGlow {
                anchors.fill: face
                glowRadius: 5
                spread: 0
                cornerRadius: face.height / 2 + glowRadius
                color: Qt.rgba(control.tint.r, control.tint.g, control.tint.b, 0.5)
                opacity: control.checked ? 1 : 0
                Behavior on opacity {
                    enabled: face.animated
                    NumberAnimation { duration: 250 }
                }
            }
            SwitchDrawing {
                id: face
                on: control.checked
                tint: control.tint
                small: true
            }
            MouseArea {
                anchors.fill: face
                enabled: control.enabled
                cursorShape: Qt.PointingHandCursor
                onClicked: {
                    face.animated = !KitEnvironment.reduceMotion
                    control.toggled(!control.checked)
                }
            }
        }
    }
}
