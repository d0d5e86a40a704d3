import QtQuick
import QtQuick.Shapes
import Sentora.Kit

// The security mode's backdrop, filling its parent: the mode's top colour falling to the dark
// base, a wide glow from 62 % across the top edge and a faint spark from the bottom-leading
// corner. The glows' radii are points, not fractions: a small panel shows only their cores.
// `alert` (the kill switch) turns every mode red; `animated` cross-fades changes over 0.6 s.
// With a `radius` the corners are cut round and filled with `surround`, the colour round it.
Item {
    id: backdrop

    // A security level's raw name; anything else draws the home mode.
    property string level: "home"
    property bool alert: false
    property bool animated: false
    property real radius: 0
    property color surround: "transparent"

    readonly property modeColors colors: Backdrops.colors(level, alert)
    property color glowColor: colors.glow
    property color topColor: colors.top
    property color sparkColor: colors.spark

    Behavior on glowColor { enabled: backdrop.animated; ColorAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    Behavior on topColor { enabled: backdrop.animated; ColorAnimation { duration: 600; easing.type: Easing.InOutQuad } }
    Behavior on sparkColor { enabled: backdrop.animated; ColorAnimation { duration: 600; easing.type: Easing.InOutQuad } }

    Accessible.ignored: true
    // Drawn into a texture once per size and colour: a software renderer spends more on the two
    // radial glows than on everything drawn over them, and a panel changing its content would
    // pay for them again every frame. Shown opaque, the texture also hides what lies beneath it,
    // so the renderer shades none of that. (The software renderer draws no effects.)
    layer.enabled: true
    layer.effect: KitEnvironment.plainGlass ? null : opaqueLayer

    Component {
        id: opaqueLayer
        // The layer as it is, less what the plates on it draw themselves.
        BackdropLayerView {
            blending: backdrop.radius > 0 && backdrop.surround.a < 1
        }
    }

    component Layer: ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        startX: 0
        startY: 0
        PathLine { x: backdrop.width; y: 0 }
        PathLine { x: backdrop.width; y: backdrop.height }
        PathLine { x: 0; y: backdrop.height }
        PathLine { x: 0; y: 0 }
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: backdrop.topColor }
            GradientStop { position: 1; color: Theme.backdropBase }
        }
    }
    Shape {
        anchors.fill: parent
        Layer {
            fillGradient: RadialGradient {
                centerX: 0.62 * backdrop.width
                centerY: 0
                centerRadius: 820
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: Qt.rgba(backdrop.glowColor.r, backdrop.glowColor.g, backdrop.glowColor.b, 0.95) }
                GradientStop { position: 1; color: Qt.rgba(backdrop.glowColor.r, backdrop.glowColor.g, backdrop.glowColor.b, 0) }
            }
        }
        Layer {
            fillGradient: RadialGradient {
                centerX: 0.15 * backdrop.width
                centerY: backdrop.height
                centerRadius: 600
                focalX: centerX
                focalY: centerY
                GradientStop { position: 0; color: Qt.rgba(backdrop.sparkColor.r, backdrop.sparkColor.g, backdrop.sparkColor.b, 0.18) }
                GradientStop { position: 1; color: Qt.rgba(backdrop.sparkColor.r, backdrop.sparkColor.g, backdrop.sparkColor.b, 0) }
            }
        }
    }
    // The corners: a border as wide as the radius whose inner edge is the rounded outline.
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
