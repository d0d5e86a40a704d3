import QtQuick
import Sentora.Kit

// Lets its parent arrive in turn: put `Staggered { index: n }` inside a page's n-th card (with
// `target: card` where the card holds its children in an inner item, as `Card` does). The card
// fades in while rising 8 points into place, starting Motion.staggerDelay(n) after it is made,
// once; with motion reduced, or in a still picture, it stands in place from the first frame.
Item {
    id: stagger

    property int index: 0
    property Item target: parent
    property real progress: KitEnvironment.reduceMotion || KitEnvironment.snapshotMode ? 1 : 0

    visible: false

    Translate {
        id: rise
        y: 8 * (1 - stagger.progress)
    }
    Binding {
        target: stagger.target
        property: "opacity"
        value: stagger.progress
        when: stagger.progress < 1
        restoreMode: Binding.RestoreBindingOrValue
    }
    SequentialAnimation {
        id: entrance
        PauseAnimation { duration: Motion.staggerDelay(stagger.index) }
        NumberAnimation { target: stagger; property: "progress"; to: 1; duration: 250; easing.type: Easing.OutQuad }
    }
    Component.onCompleted: {
        if (!target) return
        target.transform = [rise]
        if (progress < 1) entrance.start()
    }
}
