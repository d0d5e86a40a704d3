import QtQuick
import Sentora.Home
import Sentora.Kit
import Sentora.Logos

// The six busiest apps, each with a bar as long as its share of the busiest one's bytes.
Card {
    id: card

    required property HomeState state
    required property LogoStore logos

    padding: 18

    Column {
        width: parent.width
        spacing: 10

        Item {
            width: parent.width
            height: Math.max(title.implicitHeight, seeAll.implicitHeight)
            CardTitle {
                id: title
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Most active apps")
                symbol: "chart.bar.fill"
            }
            Chip {
                id: seeAll
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                title: qsTr("See all")
                symbol: "arrow.up.forward"
                action: () => card.state.openPage(2)
            }
        }
        // By count: new figures reach the rows there instead of making them anew.
        Repeater {
            model: card.state.topApps.length
            delegate: Row {
                id: appRow
                required property int index
                readonly property var modelData: card.state.topApps[index] || ({})
                width: parent.width
                spacing: 10

                LogoImage {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    store: card.logos
                    appPath: appRow.modelData.path
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 180
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: appRow.modelData.name
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font: AppFont.font(13)
                }
                Item {
                    id: barArea
                    anchors.verticalCenter: parent.verticalCenter
                    width: appRow.width - 22 - 180 - 70 - 3 * appRow.spacing
                    height: 8
                    Rectangle {
                        height: parent.height
                        width: card.state.barWidth(appRow.index, barArea.width)
                        radius: 4
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Theme.accent }
                            GradientStop { position: 1; color: Theme.accentBright }
                        }
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 70
                    horizontalAlignment: Text.AlignRight
                    text: appRow.modelData.bytes
                    font: AppFont.textStyle("caption")
                    color: Theme.textTertiary
                }
            }
        }
        Text {
            visible: card.state.topApps.length === 0
            text: qsTr("Nothing yet. Open an app that uses the internet.")
            font: AppFont.font(13)
            color: Theme.textTertiary
        }
    }
}
