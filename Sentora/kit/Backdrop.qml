import QtQuick
import Sentora.Kit

// The security mode's backdrop, filling its parent (see BackdropDrawing for how it looks).
// `alert` (the kill switch) turns every mode red; `animated` cross-fades changes over 0.6 s,
// painting the picture afresh on each step of the fade. With a `radius` the corners are cut round
// and filled with `surround`, the colour round it.
Item {
    id: backdrop

    // A security level's raw name; anything else draws the home mode.
    property string level: "home"
    property bool alert: false
    property bool animated: false
    property real radius: 0
    property color surround: "transparent"

    readonly property modeColors colors: Backdrops.colors(level, alert)

    Accessible.ignored: true

    BackdropDrawing {
        id: drawing
        anchors.fill: parent
        glowColor: backdrop.colors.glow
        topColor: backdrop.colors.top
        sparkColor: backdrop.colors.spark

        Behavior on glowColor { enabled: backdrop.animated; ColorAnimation { duration: 600; easing.type: Easing.InOutQuad } }
        Behavior on topColor { enabled: backdrop.animated; ColorAnimation { duration: 600; easing.type: Easing.InOutQuad } }
        Behavior on sparkColor { enabled: backdrop.animated; ColorAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    }
    // The corners: a border as wide as the radius whose inner edge is the rounded outline, drawn
    // sharp over the smoothly stretched picture.
    Rectangle {
        visible: backdrop.radius > 0
        anchors.fill: parent
        anchors.margins: -backdrop.radius
        radius: 2 * backdrop.radius
        color: "transparent"
        border.width: backdrop.radius
        border.color: backdrop.surround
        antialiasing: true
    }
}
