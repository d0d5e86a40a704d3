import QtQuick
import QtQuick.Controls
import Sentora.HelpCenter
import Sentora.Kit

// One help topic on the glass plate: its symbol, title and shortcut, where it lives, in the full
// form its summary, and the action its destination offers ("Show me" for a page, "Open
// Settings", or a hint for the tray icon and for prompts), with "Learn more" when it has online
// documentation. `topic` is a map of HelpTopicView; the owner decides what the actions do.
GlassSurface {
    id: card

    property var topic: ({})
    property bool compact: false
    signal showRequested(string topicID)
    signal learnRequested(string topicID)

    readonly property string destination: topic.destination ?? ""
    readonly property bool hovered: hover.hovered

    radius: 16
    implicitHeight: column.implicitHeight + 28

    HoverHandler {
        id: hover
        enabled: !KitEnvironment.snapshotMode
    }
    ToolTip.visible: hover.hovered && (card.topic.summary ?? "") !== ""
    ToolTip.delay: 800
    ToolTip.text: card.topic.summary ?? ""

    // Brighter under the pointer, at once.
    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Qt.rgba(1, 1, 1, 0.03)
        visible: card.hovered
    }

    Column {
        id: column
        x: 14
        y: 14
        width: card.width - 28
        spacing: 8

        Row {
            width: parent.width
            spacing: 10
            GlassIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: card.topic.symbol ?? ""
                size: card.compact ? 28 : 34
                tint: Theme.accentSoft
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - (card.compact ? 28 : 34) - 10
                                - (chip.visible ? chip.width + 10 : 0))
                text: card.topic.title ?? ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textPrimary
                font: AppFont.font(14, 500)
            }
            ShortcutChip {
                id: chip
                visible: (card.topic.shortcut ?? "") !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: card.topic.shortcut ?? ""
            }
        }
        PlaceBreadcrumb {
            parts: card.topic.placeParts ?? []
            label: card.topic.placeLabel ?? ""
        }
        Text {
            visible: !card.compact
            width: parent.width
            text: card.topic.summary ?? ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
        Row {
            spacing: 8
            ActionButton {
                objectName: "showMe"
                visible: card.destination === "page"
                primary: true
                compact: true
                text: qsTr("Show me")
                onClicked: card.showRequested(card.topic.id)
            }
            ActionButton {
                objectName: "openSettings"
                visible: card.destination === "settings"
                primary: false
                text: qsTr("Open Settings")
                onClicked: card.showRequested(card.topic.id)
            }
            Row {
                visible: card.destination === "menuBar" || card.destination === "prompt"
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: card.destination === "menuBar" ? "menubar.arrow.up.rectangle" : "info.circle"
                    pointSize: 12
                    color: Theme.textTertiary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.destination === "menuBar" ? qsTr("Click the Vigila icon in the tray")
                                                         : qsTr("Appears by itself when an app goes somewhere new")
                    color: Theme.textTertiary
                    font: AppFont.font(12)
                }
            }
            ActionButton {
                objectName: "learnMore"
                visible: (card.topic.docs ?? "") !== ""
                primary: false
                text: qsTr("Learn more")
                onClicked: card.learnRequested(card.topic.id)
            }
        }
    }
}
