import QtQuick
import Qt5Compat.GraphicalEffects
import Sentora.Kit
import Sentora.Updates

// The update status chip's round badge: a faint disc in the state's tint and the state's glyph
// with its motion. Checking spins a ring over a bobbing arrow; an offer breathes a violet glow
// under its sparkles; downloading pulses its arrow. With motion reduced every glyph rests; a still
// picture holds each motion at its most telling point.
Item {
    id: badge

    required property UpdateStatusState view
    // The chip's spring, which every change of state moves with.
    property bool springs: false
    property int springDuration: 450
    property var spring
    readonly property string status: view.state
    readonly property bool moving: !view.reduceMotion && !KitEnvironment.snapshotMode
    readonly property bool still: !view.reduceMotion && KitEnvironment.snapshotMode

    implicitWidth: 32
    implicitHeight: 32
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(badge.view.badgeTint.r, badge.view.badgeTint.g, badge.view.badgeTint.b, 0.16)
        Behavior on color {
            enabled: badge.springs
            ColorAnimation { duration: badge.springDuration; easing: badge.spring }
        }
    }

    // The offer's breathing glow, between 15 % and 45 %.
    Rectangle {
        id: glow
        visible: badge.status === "available"
        anchors.centerIn: parent
        width: 24
        height: 24
        radius: 12
        color: Theme.accent
        opacity: badge.still ? 0.45 : 0.15
        layer.enabled: !KitEnvironment.plainGlass
        layer.effect: FastBlur { radius: 12 }
        SequentialAnimation on opacity {
            running: glow.visible && badge.moving
            loops: Animation.Infinite
            NumberAnimation { from: 0.15; to: 0.45; duration: 1200; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.45; to: 0.15; duration: 1200; easing.type: Easing.InOutQuad }
        }
    }

    // Every glyph but checking's: it comes in by growing from nothing (a tick from a fifth) with
    // a fade, each time the state changes.
    Symbol {
        id: glyph
        objectName: "badgeGlyph"
        visible: badge.status !== "checking"
        anchors.centerIn: parent
        symbol: badge.view.glyph
        pointSize: badge.view.glyphSize
        color: badge.view.glyphColor
        readonly property bool entering: ["available", "failed", "upToDate"].indexOf(badge.status) >= 0
        ParallelAnimation {
            id: entrance
            NumberAnimation {
                target: glyph; property: "scale"
                from: badge.status === "upToDate" ? 0.2 : 0.00001; to: 1
                duration: badge.springDuration; easing: badge.spring
            }
            NumberAnimation {
                target: glyph; property: "opacity"; from: 0; to: 1
                duration: badge.springDuration; easing: badge.spring
            }
        }
        // The download's arrow pulses while it runs.
        SequentialAnimation on opacity {
            running: badge.status === "downloading" && badge.moving
            loops: Animation.Infinite
            NumberAnimation { from: 1; to: 0.45; duration: 600; easing.type: Easing.InOutQuad }
            NumberAnimation { from: 0.45; to: 1; duration: 600; easing.type: Easing.InOutQuad }
        }
    }
    onStatusChanged: {
        glyph.scale = 1
        glyph.opacity = 1
        if (glyph.entering && badge.springs) entrance.restart()
    }

    // Checking: a ring that turns once every 0.9 s, drawn from 5 % to 72 % of its outline with an
    // angular gradient from clear violet through lavender to pale lavender.
    Canvas {
        id: ring
        visible: badge.status === "checking"
        anchors.fill: parent
        anchors.margins: 1.5
        rotation: badge.still ? 120 : 0
        onPaint: {
            const context = getContext("2d")
            context.reset()
            const centre = width / 2
            const gradient = context.createConicalGradient(centre, centre, 0)
            gradient.addColorStop(0, Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0))
            gradient.addColorStop(0.4, Theme.accentSoft)
            gradient.addColorStop(0.72, Theme.accentPale)
            context.strokeStyle = gradient
            context.lineWidth = 2.5
            context.lineCap = "round"
            context.beginPath()
            context.arc(centre, centre, centre - 1.25, 2 * Math.PI * 0.05, 2 * Math.PI * 0.72)
            context.stroke()
        }
        RotationAnimation on rotation {
            running: ring.visible && badge.moving
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: 900
        }
    }
    // Over the ring, an arrow that bobs over 4 points; at rest it sits 2 points up.
    Symbol {
        id: arrow
        visible: badge.status === "checking"
        anchors.horizontalCenter: parent.horizontalCenter
        y: (parent.height - height) / 2 + (badge.still ? 2 : -2)
        symbol: "arrow.down"
        pointSize: 13
        color: Theme.accentPale
        SequentialAnimation on y {
            running: arrow.visible && badge.moving
            loops: Animation.Infinite
            NumberAnimation { to: (badge.height - arrow.height) / 2 + 2; duration: 450; easing.type: Easing.InOutQuad }
            NumberAnimation { to: (badge.height - arrow.height) / 2 - 2; duration: 450; easing.type: Easing.InOutQuad }
        }
    }
}
