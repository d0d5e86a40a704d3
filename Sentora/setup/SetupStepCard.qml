import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Sentora.Kit
import Sentora.Setup

// One step of the guided set-up: a glass card with the step's tile, title and sentence, its
// action, and a disclosure that opens the step's instructions. The host owns everything that
// changes; `showHow` is the host's, and a click on the disclosure asks it to flip.
GlowOutline {
    id: card

    property int stepState: GuidedSetup.ToDo
    property string symbol
    property string title
    property string sentence
    property string failure
    property bool showHow: false
    property Component action
    property Component how
    signal showHowRequested(bool open)

    readonly property real padding: 24
    // The tile and the gap after it: where the title starts.
    readonly property real indent: 60

    radius: 20
    active: look.glow
    implicitWidth: 600
    implicitHeight: surface.height

    SetupStepLook {
        id: look
        state: card.stepState
        symbol: card.symbol
        showHow: card.showHow
    }

    GlassSurface {
        id: surface
        radius: 20
        width: card.width
        height: body.implicitHeight + 2 * card.padding

        Column {
            id: body
            x: card.padding
            y: card.padding
            width: card.width - 2 * card.padding
            spacing: 16

            RowLayout {
                width: parent.width
                spacing: 16

                GlassIcon {
                    objectName: "stepIcon"
                    symbol: look.iconSymbol
                    size: 44
                    tint: look.tint
                    Layout.alignment: Qt.AlignVCenter
                }
                Column {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 4

                    Text {
                        width: parent.width
                        text: card.title
                        textFormat: Text.StyledText
                        wrapMode: Text.Wrap
                        color: "white"
                        font: AppFont.font(17, 600)
                    }
                    Text {
                        width: parent.width
                        text: card.sentence
                        textFormat: Text.StyledText
                        wrapMode: Text.Wrap
                        color: Qt.rgba(1, 1, 1, 0.65)
                        font: AppFont.font(14)
                    }
                    Row {
                        objectName: "waitingRow"
                        visible: look.waiting
                        spacing: 6
                        // A small spinning arc: the guide is watching for the system's answer.
                        Shape {
                            id: spinner
                            width: 12
                            height: 12
                            anchors.verticalCenter: parent.verticalCenter
                            ShapePath {
                                strokeColor: Qt.rgba(251 / 255, 191 / 255, 36 / 255, 1)
                                strokeWidth: 1.5
                                fillColor: "transparent"
                                capStyle: ShapePath.RoundCap
                                startX: 6
                                startY: 1
                                PathArc { x: 1; y: 6; radiusX: 5; radiusY: 5; useLargeArc: true }
                            }
                            RotationAnimation on rotation {
                                running: look.waiting && !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
                                from: 0
                                to: 360
                                duration: 1000
                                loops: Animation.Infinite
                            }
                        }
                        Text {
                            text: qsTr("Waiting for your system to confirm…")
                            color: Qt.rgba(251 / 255, 191 / 255, 36 / 255, 1)
                            font: AppFont.font(12)
                        }
                    }
                    Row {
                        objectName: "failureLabel"
                        visible: card.failure !== ""
                        width: parent.width
                        spacing: 4
                        Symbol {
                            symbol: "xmark.octagon.fill"
                            pointSize: 12
                            color: Qt.rgba(1, 77 / 255, 109 / 255, 1)
                        }
                        Text {
                            width: parent.width - 20
                            // The system's own words: shown as they came.
                            text: card.failure
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            color: Qt.rgba(1, 77 / 255, 109 / 255, 1)
                            font: AppFont.font(12)
                        }
                    }
                }
                Loader {
                    objectName: "stepAction"
                    active: look.offersAction && card.action !== null
                    visible: active
                    sourceComponent: card.action
                    Layout.alignment: Qt.AlignVCenter
                }
            }

            Item {
                objectName: "disclosure"
                visible: look.offersAction
                x: card.indent
                width: disclosureRow.implicitWidth
                height: disclosureRow.implicitHeight

                Row {
                    id: disclosureRow
                    spacing: 6
                    Symbol {
                        symbol: "chevron.right"
                        pointSize: 10
                        color: Qt.rgba(196 / 255, 181 / 255, 253 / 255, 1)
                        rotation: card.showHow ? 90 : 0
                        anchors.verticalCenter: parent.verticalCenter
                        Behavior on rotation {
                            enabled: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
                            NumberAnimation { duration: 300; easing.type: Easing.OutQuad }
                        }
                    }
                    Text {
                        objectName: "disclosureText"
                        text: look.disclosureText
                        color: Qt.rgba(196 / 255, 181 / 255, 253 / 255, 1)
                        font: AppFont.font(12, 500)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.showHowRequested(!card.showHow)
                }
            }

            Rectangle {
                objectName: "instructionBox"
                visible: look.instructionsShown
                x: card.indent
                width: parent.width - card.indent
                height: visible ? howColumn.implicitHeight + 32 : 0
                radius: 14
                color: Qt.rgba(1, 1, 1, 0.03)
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.10)

                Loader {
                    id: howColumn
                    x: 16
                    y: 16
                    width: parent.width - 32
                    active: parent.visible
                    sourceComponent: card.how
                }
            }
        }
    }
}
