import QtQuick
import QtQuick.Controls
import Sentora.Home
import Sentora.Kit
import Sentora.Logos

// Home's lower block: today's counters, the security modes, live traffic beside the week's
// activity, and the most active apps.
Column {
    id: block

    required property HomeState state
    required property LogoStore logos
    // The live traffic card, for the page to tell whether it is in view.
    readonly property Item trafficCard: trafficCard

    spacing: 18

    Row {
        id: tiles
        width: parent.width
        spacing: 14
        readonly property real tileWidth: (width - 2 * spacing) / 3

        StatTile {
            width: tiles.tileWidth
            overBackdrop: true
            value: block.state.connectionsText
            label: qsTr("Connections today")
            series: block.state.connectionsSeries
            tint: Theme.accentSoft
            symbol: "arrow.left.arrow.right"
        }
        StatTile {
            width: tiles.tileWidth
            overBackdrop: true
            value: block.state.blockedText
            label: qsTr("Blocked today")
            series: block.state.blockedSeries
            tint: Theme.danger
            symbol: "hand.raised"
        }
        StatTile {
            width: tiles.tileWidth
            overBackdrop: true
            value: block.state.reviewsText
            label: qsTr("AI reviews today")
            series: []
            tint: Theme.success
            symbol: "sparkles"
        }
    }

    Card {
        overBackdrop: true
        width: parent.width
        padding: 18

        Column {
            width: parent.width
            spacing: 12

            CardTitle {
                text: qsTr("Where are you?")
                symbol: "location"
            }
            Row {
                id: modes
                width: parent.width
                spacing: 12

                Repeater {
                    model: block.state.levels
                    delegate: Item {
                        id: tile
                        required property int index
                        required property var modelData
                        readonly property bool current: index === block.state.level
                        width: (modes.width - 4 * modes.spacing) / 5
                        height: face.implicitHeight
                        Accessible.role: Accessible.Button
                        Accessible.name: modelData.title
                        Accessible.description: modelData.summary
                        Accessible.onPressAction: block.state.setSecurityLevel(index)

                        GlowOutline {
                            id: face
                            width: parent.width
                            radius: 14
                            active: tile.current

                            Column {
                                width: face.width
                                topPadding: 14
                                bottomPadding: 14
                                spacing: 8
                                Symbol {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    symbol: tile.modelData.symbol
                                    pointSize: 22
                                    color: tile.current ? Theme.textPrimary : Theme.textSecondary
                                }
                                Text {
                                    width: parent.width
                                    horizontalAlignment: Text.AlignHCenter
                                    elide: Text.ElideRight
                                    text: tile.modelData.title
                                    font: AppFont.font(13, 600)
                                    color: tile.current ? Theme.textPrimary : Theme.textSecondary
                                }
                            }
                        }
                        HoverHandler {
                            id: hover
                            enabled: !KitEnvironment.snapshotMode
                            cursorShape: Qt.PointingHandCursor
                        }
                        TapHandler {
                            enabled: !KitEnvironment.snapshotMode
                            onTapped: block.state.setSecurityLevel(tile.index)
                        }
                        ToolTip.visible: hover.hovered
                        ToolTip.delay: 600
                        ToolTip.text: modelData.summary
                    }
                }
            }
        }
    }

    Row {
        id: pair
        width: parent.width
        spacing: 14

        Card {
            overBackdrop: true
            id: trafficCard
            width: (pair.width - pair.spacing) / 2
            padding: 18
            LiveTrafficCard {
                width: parent.width
                state: block.state
            }
        }
        Card {
            overBackdrop: true
            width: (pair.width - pair.spacing) / 2
            padding: 18
            WeekHeatMapCard {
                width: parent.width
                state: block.state
            }
        }
    }

    TopAppsCard {
        overBackdrop: true
        width: parent.width
        state: block.state
        logos: block.logos
    }
}
