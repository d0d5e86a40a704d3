import QtQuick
import Sentora.Kit
import Sentora.Mascot

// Gives a flat mascot picture a small entrance each time it comes on screen: it dips, springs up a
// little larger, rocks left and right about its bottom edge and hops a few points, all within
// 0.8 s. Put the picture inside. Under reduce motion the picture stands still.
Item {
    id: entrance

    default property alias content: holder.data
    // Grows by one on every appearance; each increase plays the entrance once.
    property int trigger: 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        // Rotation, then scale, both about the bottom centre, then the lift.
        transform: [
            Rotation { id: rock; origin.x: holder.width / 2; origin.y: holder.height; angle: 0 },
            Scale { id: grow; origin.x: holder.width / 2; origin.y: holder.height; xScale: grow.yScale; yScale: 1 },
            Translate { id: lift; y: 0 }
        ]
    }

    ParallelAnimation {
        id: motion
        SequentialAnimation {
            NumberAnimation { target: grow; property: "yScale"; to: 0.9; duration: 10 }
            NumberAnimation { target: grow; property: "yScale"; to: 1.06; duration: 250; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
            NumberAnimation { target: grow; property: "yScale"; to: 1.0; duration: 350; easing.type: Easing.OutBack; easing.overshoot: 2.0 }
        }
        SequentialAnimation {
            PauseAnimation { duration: 120 }
            NumberAnimation { target: rock; property: "angle"; to: -7; duration: 160; easing.type: Easing.InOutCubic }
            NumberAnimation { target: rock; property: "angle"; to: 6; duration: 200; easing.type: Easing.InOutCubic }
            NumberAnimation { target: rock; property: "angle"; to: -3; duration: 160; easing.type: Easing.InOutCubic }
            NumberAnimation { target: rock; property: "angle"; to: 0; duration: 160; easing.type: Easing.InOutCubic }
        }
        SequentialAnimation {
            PauseAnimation { duration: 50 }
            NumberAnimation { target: lift; property: "y"; to: -6; duration: 200; easing.type: Easing.InOutCubic }
            NumberAnimation { target: lift; property: "y"; to: 0; duration: 400; easing.type: Easing.OutBack; easing.overshoot: 2.0 }
        }
    }

    onTriggerChanged: {
        motion.stop()
        rock.angle = 0
        grow.yScale = 1
        lift.y = 0
        motion.start()
    }
    function appear() {
        if (entrance.visible && !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode) entrance.trigger += 1
    }
    onVisibleChanged: appear()
    Component.onCompleted: appear()
}
