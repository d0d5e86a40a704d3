import QtQuick
import QtQuick.Shapes
import Sentora.Activity
import Sentora.Kit

// How a blocked attempt was stopped: a packet leaves the app, meets the shield, bursts, and the
// destination is crossed out. A run lasts 2.2 s and keeps its finished picture; under Reduce
// Motion (or with `showFinished`) it opens on the finished picture and plays only on Replay.
Item {
    id: replay

    property var row: ({})
    property bool showFinished: false
    readonly property bool still: showFinished || KitEnvironment.reduceMotion || KitEnvironment.snapshotMode

    // The animated values; their starting picture.
    property real packet: 0
    property real packetOpacity: 0
    property real mascotScale: 1
    property real burst: 0
    property real beyond: 0

    implicitWidth: 400
    implicitHeight: layout.implicitHeight + 36

    function finish() {
        packet = 1; packetOpacity = 0; mascotScale = 1; burst = 1; beyond = 1
    }
    function play() {
        run.restart()
    }
    // It plays when it comes into view (a closed popup's content is out of view), not when it is
    // made: every card holds one, and runs of cards never seen kept the window drawing.
    function start() {
        if (!visible) {
            run.stop()
            return
        }
        if (still) finish()
        else play()
    }
    onVisibleChanged: start()
    Component.onCompleted: start()

    ParallelAnimation {
        id: run
        SequentialAnimation {
            NumberAnimation { target: replay; property: "packet"; to: 0; duration: 150 }
            NumberAnimation { target: replay; property: "packet"; to: 1; duration: 850; easing.type: Easing.InOutCubic }
            PauseAnimation { duration: 1200 }
        }
        SequentialAnimation {
            NumberAnimation { target: replay; property: "packetOpacity"; to: 1; duration: 980 }
            NumberAnimation { target: replay; property: "packetOpacity"; to: 0; duration: 120 }
        }
        SequentialAnimation {
            NumberAnimation { target: replay; property: "mascotScale"; to: 1; duration: 900 }
            NumberAnimation { target: replay; property: "mascotScale"; to: 1.28; duration: 180; easing.type: Easing.OutBack }
            NumberAnimation { target: replay; property: "mascotScale"; to: 1; duration: 500; easing.type: Easing.OutBack }
        }
        SequentialAnimation {
            NumberAnimation { target: replay; property: "burst"; to: 0; duration: 980 }
            NumberAnimation { target: replay; property: "burst"; to: 0.05; duration: 20 }
            NumberAnimation { target: replay; property: "burst"; to: 1; duration: 550; easing.type: Easing.InOutCubic }
        }
        SequentialAnimation {
            NumberAnimation { target: replay; property: "beyond"; to: 0; duration: 1100 }
            NumberAnimation { target: replay; property: "beyond"; to: 1; duration: 500; easing.type: Easing.InOutCubic }
        }
    }

    Column {
        id: layout
        x: 18
        y: 18
        width: 364
        spacing: 12

        Item {
            id: scene
            width: parent.width
            height: 96
            readonly property real mid: height * 0.5
            readonly property real shieldX: 0.58 * width
            readonly property real packetX: 50 + replay.packet * (0.58 * width - 84)

            Shape {
                anchors.fill: parent
                ShapePath {
                    strokeColor: Qt.rgba(0.655, 0.545, 0.98, 0.45)
                    strokeWidth: 2
                    capStyle: ShapePath.RoundCap
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [1, 3]
                    startX: 48; startY: scene.mid
                    PathLine { x: scene.shieldX - 30; y: scene.mid }
                }
                ShapePath {
                    strokeColor: Qt.rgba(1, 1, 1, (1 - replay.beyond) * 0.3 + 0.08)
                    strokeWidth: 2
                    capStyle: ShapePath.RoundCap
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [1, 3]
                    startX: scene.shieldX + 30; startY: scene.mid
                    PathLine { x: scene.width - 52; y: scene.mid }
                }
            }
            AppIconTile {
                size: 40
                x: 26 - 20
                y: scene.mid - 20
            }
            Item {
                x: scene.width - 30 - 20
                y: scene.mid - 20
                width: 40
                height: 40
                Rectangle { anchors.fill: parent; radius: 20; color: Qt.rgba(1, 1, 1, 0.06) }
                FlagView { anchors.centerIn: parent; country: replay.row.country || ""; flagHeight: 14 }
                // The cross in a bold weight: the icon set's regular-weight glyph is too thin to
                // read over the flag.
                Shape {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    opacity: replay.beyond
                    scale: 0.4 * replay.beyond + 0.6
                    layer.enabled: true
                    layer.samples: 4
                    ShapePath {
                        strokeColor: Theme.danger
                        strokeWidth: 3.5
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        startX: 2.5; startY: 2.5
                        PathLine { x: 17.5; y: 17.5 }
                        PathMove { x: 17.5; y: 2.5 }
                        PathLine { x: 2.5; y: 17.5 }
                    }
                }
            }
            Rectangle {
                visible: replay.burst > 0
                readonly property real side: 60 * replay.burst + 40
                x: scene.shieldX - side / 2
                y: scene.mid - side / 2
                width: side
                height: side
                radius: side / 2
                color: "transparent"
                border.width: 3
                border.color: Qt.rgba(1, 0.302, 0.427, (1 - replay.burst) * 0.8)
            }
            Item {
                x: scene.shieldX - 35
                y: scene.mid - 35
                width: 70
                height: 70
                scale: replay.mascotScale
                Rectangle {
                    anchors.fill: parent
                    radius: 35
                    color: Qt.rgba(1, 0.302, 0.427, replay.burst * 0.18)
                }
                MascotStack {
                    visible: (replay.row.mascots || []).length > 0
                    anchors.centerIn: parent
                    names: (replay.row.mascots || []).slice(0, 1)
                    size: 64
                }
                Symbol {
                    visible: (replay.row.mascots || []).length === 0
                    anchors.centerIn: parent
                    symbol: "shield.lefthalf.filled"
                    pointSize: 36
                    color: "#8b5cf6"
                }
            }
            MascotStack {
                visible: (replay.row.mascots || []).length >= 2
                x: scene.shieldX + 38 - width / 2
                y: scene.mid + 30 - height / 2
                names: (replay.row.mascots || []).slice(1)
                size: 22
            }
            Item {
                x: scene.packetX - 9
                y: scene.mid - 9
                width: 18
                height: 18
                opacity: replay.packetOpacity
                Rectangle { anchors.fill: parent; radius: 9; color: Qt.rgba(0.655, 0.545, 0.98, 0.35) }
                Rectangle { anchors.centerIn: parent; width: 8; height: 8; radius: 4; color: "white" }
            }
        }

        Column {
            width: parent.width
            spacing: 4
            Text {
                width: parent.width
                text: replay.row.reason || ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: "white"
                font: AppFont.font(14, 600)
            }
            Text {
                text: replay.row.attempts || ""
                color: Qt.rgba(1, 1, 1, 0.65)
                font: AppFont.font(12, 400)
            }
        }
        Row {
            width: parent.width
            Text {
                width: parent.width - replayButton.width
                text: qsTr("Nothing reached %1.").arg(replay.row.destination || "")
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Qt.rgba(1, 1, 1, 0.55)
                font: AppFont.font(12, 400)
                anchors.verticalCenter: parent.verticalCenter
            }
            ActionButton {
                id: replayButton
                primary: false
                compact: true
                text: qsTr("Replay")
                onClicked: replay.play()
            }
        }
    }
}
