import QtQuick
import Sentora.Kit

// A settings row whose control is the kit's small switch in violet. The switch keeps no value:
// `checked` shows the setting and `toggled` asks for the other value. Its label is hidden on
// screen, where the row's title stands for it, and names it for accessibility.
SettingsRow {
    id: toggle

    property bool checked: false
    signal toggled(bool on)

    KestSwitch {
        objectName: "switch"
        text: toggle.title
        labelHidden: true
        tint: Theme.accent
        checked: toggle.checked
        enabled: toggle.enabled
        onToggled: on => toggle.toggled(on)
    }
}
