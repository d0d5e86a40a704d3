import QtQuick
import Sentora.Kit

// The kill switch's round button. It shows the setting it is given and only calls `activated`
// when pressed: the caller decides whether the setting changes. It takes a square half as large
// again as the orb, for its halo, and the circle inscribed in that square takes the clicks.
Item {
    id: orb

    property bool on: false
    property real size: 36
    signal activated()

    implicitWidth: rest.implicitWidth
    implicitHeight: rest.implicitHeight
    opacity: enabled ? 1.0 : 0.45

    Accessible.role: Accessible.CheckBox
    Accessible.name: qsTr("Kill switch")
    Accessible.description: orb.on ? qsTr("On") : qsTr("Off")
    Accessible.checkable: true
    Accessible.checked: orb.on
    Accessible.onPressAction: orb.activated()

    OrbDrawing {
        id: rest
        anchors.fill: parent
        size: orb.size
        engaged: false
        opacity: orb.on ? 0 : 1
        Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.InOutQuad } }
    }
    OrbDrawing {
        anchors.fill: parent
        size: orb.size
        engaged: true
        opacity: orb.on ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 450; easing.type: Easing.InOutQuad } }
    }

    MouseArea {
        anchors.fill: parent
        enabled: orb.enabled
        containmentMask: QtObject {
            function contains(point: point): bool { return rest.hits(point.x, point.y) }
        }
        onClicked: orb.activated()
    }
}
