import QtQuick
import QtQuick.Controls
import Sentora.Activity
import Sentora.Connections
import Sentora.Kit

// One app-and-destination summary as a card: the app, the destination, why it was decided, the
// last minute, the verdict, the time, and the facts behind a details toggle.
Item {
    id: card

    property var row: ({})
    property ConnectionStore connections
    property int beat: 0
    property bool expanded: false
    // {label, value} maps shown while expanded.
    property var facts: []
    property bool hovered: false
    // Whether the card follows the pointer itself; a list that moves its cards under a still
    // pointer sets `hovered` instead, in the frame that moves them.
    property bool tracksHover: true
    // Controls a page adds at the end of the card's top row.
    property Component accessory: null
    // A right-click: the page opens the host menu for this card.
    signal menuRequested()

    readonly property bool blocked: row.verdict === "blocked"
    implicitHeight: column.implicitHeight + 24
    Accessible.role: Accessible.ListItem
    Accessible.name: row.spoken || ""

    GlassSurface {
        anchors.fill: parent
        radius: 14
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: card.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
    }
    HoverHandler {
        enabled: card.tracksHover
        onHoveredChanged: card.hovered = hovered
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: card.menuRequested()
    }

    Column {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8

        Item {
            width: parent.width
            height: Math.max(texts.implicitHeight, trailing.implicitHeight, 32)

            AppIconTile {
                id: icon
                name: card.row.app || ""
            }
            Column {
                id: texts
                anchors.left: icon.right
                anchors.leftMargin: 12
                anchors.right: trailing.left
                anchors.rightMargin: 8
                spacing: 3

                Row {
                    spacing: 6
                    Text {
                        text: card.row.app || ""
                        textFormat: Text.PlainText
                        color: "white"
                        font: AppFont.font(14, 500)
                    }
                    Symbol {
                        visible: card.row.signatureInvalid === true
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "exclamationmark.triangle.fill"
                        pointSize: 11
                        color: Theme.warning
                        Accessible.name: qsTr("Unverified app")
                        ToolTip.text: qsTr("This app's signature isn't valid")
                    }
                }
                Row {
                    spacing: 6
                    width: parent.width
                    Text {
                        width: Math.min(implicitWidth, parent.width - 30)
                        text: qsTr("to %1").arg(card.row.destination || "")
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: Qt.rgba(1, 1, 1, 0.65)
                        font: AppFont.font(14, 400)
                    }
                    FlagView {
                        anchors.verticalCenter: parent.verticalCenter
                        country: card.row.country || ""
                        flagHeight: 12
                    }
                }
                Row {
                    visible: (card.row.reason || "") !== ""
                    spacing: 6
                    MascotStack {
                        visible: (card.row.mascots || []).length > 0
                        anchors.verticalCenter: parent.verticalCenter
                        names: card.row.mascots || []
                        size: 22
                    }
                    Symbol {
                        visible: (card.row.mascots || []).length === 0
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: card.row.reasonSymbol || "sparkles"
                        pointSize: 12
                        color: "#c4b5fd"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.row.reason || ""
                        textFormat: Text.PlainText
                        color: "#c4b5fd"
                        font: AppFont.font(12, 400)
                    }
                    Symbol {
                        id: replayButton
                        visible: card.blocked
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "play.circle.fill"
                        pointSize: 13
                        color: "#c4b5fd"
                        Accessible.name: qsTr("Replay how it was blocked")
                        ToolTip.text: qsTr("Replay: see how Vigila stopped this connection")
                        TapHandler { onTapped: replay.open() }
                        Popup {
                            id: replay
                            y: -height - 8
                            x: -width / 2
                            padding: 0
                            background: GlassSurface { radius: 16 }
                            // Made when it opens: a card that is never replayed holds none.
                            contentItem: Loader {
                                active: replay.visible
                                sourceComponent: BlockReplayView {
                                    row: card.row
                                    showFinished: false
                                }
                            }
                        }
                    }
                }
            }
            Column {
                id: trailing
                anchors.right: parent.right
                spacing: 6
                Row {
                    anchors.right: parent.right
                    spacing: 10
                    HeartbeatStrip {
                        width: 90
                        height: 22
                        anchors.verticalCenter: parent.verticalCenter
                        connections: card.connections
                        appKey: card.row.appKey || ""
                        remote: card.row.remote || ""
                        tint: card.blocked ? Theme.danger : "#a78bfa"
                        beat: card.beat
                        ToolTip.text: qsTr("The last minute of this connection: each beat is a second with data, red ticks are blocked attempts.")
                    }
                    VerdictCapsule {
                        anchors.verticalCenter: parent.verticalCenter
                        kind: card.row.verdict || "asked"
                    }
                    Loader {
                        active: card.accessory !== null
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: card.accessory
                    }
                }
                Text {
                    anchors.right: parent.right
                    text: card.row.time || ""
                    color: Qt.rgba(1, 1, 1, 0.55)
                    font: AppFont.font(12, 400)
                }
            }
        }

        Row {
            x: 44
            spacing: 4
            Accessible.role: Accessible.Button
            Accessible.name: card.expanded ? qsTr("Hide details") : qsTr("Show details")
            Text {
                text: qsTr("Details")
                color: Qt.rgba(1, 1, 1, 0.55)
                font: AppFont.font(12, 400)
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.right"
                pointSize: 9
                color: Qt.rgba(1, 1, 1, 0.55)
                rotation: card.expanded ? 90 : 0
                Behavior on rotation { NumberAnimation { duration: 180; easing.type: Easing.OutCubic } }
            }
            TapHandler { onTapped: card.expanded = !card.expanded }
        }

        Grid {
            x: 44
            visible: card.expanded
            columns: 2
            columnSpacing: 16
            rowSpacing: 4
            Repeater {
                model: card.expanded ? card.facts.length * 2 : 0
                delegate: TextEdit {
                    required property int index
                    readonly property var fact: card.facts[Math.floor(index / 2)]
                    readOnly: true
                    selectByMouse: true
                    textFormat: TextEdit.PlainText
                    text: index % 2 === 0 ? fact.label : fact.value
                    color: index % 2 === 0 ? Qt.rgba(1, 1, 1, 0.55) : Qt.rgba(1, 1, 1, 0.65)
                    font: AppFont.font(12, 400)
                }
            }
        }
    }
}
