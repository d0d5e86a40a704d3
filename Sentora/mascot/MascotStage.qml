import QtQuick
import Sentora.Connections
import Sentora.Kit
import Sentora.Mascot
import Sentora.Scheduling

// The mascot beside a page's headline: the 3D figure of `image` over a soft glow of `color`, or
// its flat picture when it has no figure (or for a still picture). The figure replays its entrance
// each time the stage comes on screen, shakes its head at a burst of blocks, hops at a new upload
// surge and sleeps at night while the network is quiet. Decorative only. The figure is drawn by
// the window's one 3D view, borrowed from `holder`.
Item {
    id: stage

    required property ConnectionStore connections
    required property Scheduler scheduler
    required property MascotViewHolder holder
    property real size: 118
    property color color: Theme.accent
    // The mascot picture's name ("MascotAllGood", "AgentCursor", …).
    property string image: "Mascot"

    implicitWidth: 1.3 * size
    implicitHeight: 1.3 * size
    Accessible.ignored: true

    WindowVisibilityReader { id: visibility }

    MascotStageState {
        id: moods
        connections: stage.connections
        scheduler: stage.scheduler
        picture: stage.image
        snapshotMode: KitEnvironment.snapshotMode
        reduceMotion: KitEnvironment.reduceMotion
        onScreen: stage.visible && visibility.windowVisible
    }

    MascotOrb {
        anchors.centerIn: parent
        visible: moods.model3D === ""
        size: stage.size
        color: stage.color
        image: "image://mascot/" + stage.image
    }

    Loader {
        anchors.fill: parent
        active: moods.model3D !== ""
        sourceComponent: Item {
            // The glow under the figure.
            Rectangle {
                id: glowDisc
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 0.28 * stage.size
                width: 0.85 * stage.size
                height: width
                radius: width / 2
                color: stage.color
                opacity: KitEnvironment.plainGlass ? 0.2 : 0
            }
            // The disc never changes while the figure moves above it: softened once.
            SoftDisc {
                visible: !KitEnvironment.plainGlass
                anchors.fill: glowDisc
                anchors.margins: -blurRadius
                color: stage.color
                blurRadius: 22
                opacity: 0.45
            }
            MascotViewSpot {
                id: spot
                anchors.centerIn: parent
                width: 1.3 * stage.size
                height: width
                view: stage.holder.view
                Component.onCompleted: stage.holder.wanted = true
            }
            // What the stage asks of the figure, while the view is here.
            Binding { when: spot.holding; target: spot.view; property: "model"; value: moods.model3D }
            Binding { when: spot.holding; target: spot.view; property: "play"; value: moods.plays }
            Binding { when: spot.holding; target: spot.view; property: "cueKind"; value: moods.cueKind }
            Binding { when: spot.holding; target: spot.view; property: "cueId"; value: moods.cueId }
            Binding { when: spot.holding; target: spot.view; property: "asleep"; value: moods.figureAsleep }
            Connections {
                target: spot.holding ? spot.view : null
                function onFailed() { moods.modelFailed(spot.view.model) }
            }
            Text {
                text: "z z Z"
                visible: opacity > 0
                opacity: moods.figureAsleep ? 0.8 : 0
                Behavior on opacity { NumberAnimation { duration: 800; easing.type: Easing.InOutQuad } }
                color: Theme.accentPale
                font: {
                    const tracked = AppFont.font(13, Font.Bold)
                    tracked.letterSpacing = 3
                    return tracked
                }
                rotation: -12
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: 0.55 * stage.size
                anchors.verticalCenterOffset: -0.45 * stage.size
                textFormat: Text.PlainText
            }
        }
    }
}
