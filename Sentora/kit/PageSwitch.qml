import QtQuick
import Sentora.Kit

// A setting's switch, label hidden: the live switch, or its drawing in a still picture. It shows
// `checked` and asks for the other value through `toggled`.
Item {
    id: control

    property bool checked: false
    property color tint: Theme.accent
    property string text
    signal toggled(bool on)

    implicitWidth: KitEnvironment.snapshotMode ? drawing.implicitWidth : live.implicitWidth
    implicitHeight: KitEnvironment.snapshotMode ? drawing.implicitHeight : live.implicitHeight
    width: implicitWidth
    height: implicitHeight

    SwitchDrawing {
        id: drawing
        visible: KitEnvironment.snapshotMode
        opacity: control.enabled ? 1 : 0.4
        on: control.checked
        tint: control.tint
        small: true
    }
    KestSwitch {
        id: live
        visible: !KitEnvironment.snapshotMode
        text: control.text
        labelHidden: true
        tint: control.tint
        checked: control.checked
        enabled: control.enabled
        onToggled: on => control.toggled(on)
    }
}
