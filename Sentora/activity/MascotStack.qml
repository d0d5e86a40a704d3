import QtQuick
import Sentora.Activity
import Sentora.Kit

// Mascot pictures in a row, each overlapping the one before by 30 % of its size.
Row {
    id: stack

    property var names: []
    property real size: 22

    spacing: -0.3 * size
    Accessible.ignored: true

    // The tray's pictures stand in for the mascots' own images.
    function picture(name) {
        switch (name) {
        case "MascotPilot": return "observing"
        case "MascotParental": return "protected"
        case "MascotKillSwitch": return "killSwitch"
        default: return "blocked"
        }
    }

    Repeater {
        model: stack.names
        delegate: Item {
            required property string modelData
            width: stack.size
            height: stack.size
            MascotGlyphView {
                anchors.centerIn: parent
                scale: stack.size / 18
                picture: stack.picture(parent.modelData)
                tint: "#c4b5fd"
            }
        }
    }
}
