import QtQuick
import Sentora.Kit

// A formatted number, shown as given, whose changes can roll: with `rolls` set by a container
// that changes the value as part of an animation, the old text leaves upward while the new one
// rises from below, as a counter counting up would. With motion reduced, or in a still picture,
// the new text simply takes the old one's place.
Item {
    id: number

    property string text
    property bool rolls: false
    property alias color: shown.color
    property alias font: shown.font

    implicitWidth: Math.max(shown.implicitWidth, leaving.visible ? leaving.implicitWidth : 0)
    implicitHeight: shown.implicitHeight
    clip: roll.running

    Text {
        id: leaving
        objectName: "rollingLeaving"
        visible: roll.running
        textFormat: Text.PlainText
        color: shown.color
        font: shown.font
        Accessible.ignored: true
    }
    Text {
        id: shown
        objectName: "rollingShown"
        textFormat: Text.PlainText
        Accessible.ignored: true
    }

    onTextChanged: {
        const before = shown.text
        shown.text = text
        if (!rolls || KitEnvironment.reduceMotion || KitEnvironment.snapshotMode || before === "" || before === text)
            return
        leaving.text = before
        roll.restart()
    }
    Component.onCompleted: shown.text = text

    ParallelAnimation {
        id: roll
        readonly property int duration: 350
        NumberAnimation { target: leaving; property: "y"; from: 0; to: -number.height; duration: roll.duration; easing.type: Easing.OutCubic }
        NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: roll.duration }
        NumberAnimation { target: shown; property: "y"; from: number.height; to: 0; duration: roll.duration; easing.type: Easing.OutCubic }
        NumberAnimation { target: shown; property: "opacity"; from: 0; to: 1; duration: roll.duration }
    }
}
