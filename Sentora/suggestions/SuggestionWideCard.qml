import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos

// One destination that no rule decided: its reason, the app and where it talks to, two answers
// and, while `expanded`, the details its page puts in. The card never opens itself: its details
// button asks the page, which gives it `expanded` back.
Item {
    id: card

    // The card's words and looks, made by the page: symbol, danger, title, body, appName,
    // appPath, country, city, lastSeen, primaryTitle, primaryHelp, primaryIsBlock, secondaryTitle.
    property var texts: ({})
    property bool expanded: false
    property LogoStore logos
    property color tint: texts.danger ? Theme.danger : Theme.accentSoft
    default property alias details: detailsHolder.data
    // Shows the pointer's look without a pointer (still pictures).
    property bool highlighted: false
    // The card lies straight on the window's backdrop (see GlassSurface).
    property bool overBackdrop: false
    // The details show, or fade in or out: their content need only be made meanwhile.
    readonly property bool detailsShown: card.expanded || detailsPane.opacity > 0

    signal primary()
    signal secondary()
    signal toggleDetails()

    implicitHeight: column.implicitHeight + 40

    GlassSurface {
        anchors.fill: parent
        radius: 20
        overBackdrop: card.overBackdrop
    }
    Rectangle {
        anchors.fill: parent
        radius: 20
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(card.tint.r, card.tint.g, card.tint.b, hover.hovered || card.highlighted ? 0.35 : 0)
        Behavior on border.color {
            enabled: !KitEnvironment.snapshotMode
            ColorAnimation { duration: 150; easing.type: Easing.OutQuad }
        }
    }
    HoverHandler { id: hover }

    Column {
        id: column
        x: 20
        y: 20
        width: card.width - 40
        spacing: 14

        Item {
            width: parent.width
            implicitHeight: Math.max(icon.height, textColumn.implicitHeight, buttons.implicitHeight)

            GlassIcon {
                id: icon
                symbol: card.texts.symbol || ""
                size: 46
                tint: card.tint
            }
            Column {
                id: textColumn
                x: icon.width + 16
                width: Math.max(0, buttons.x - x - 12)
                spacing: 5
                Text {
                    width: parent.width
                    text: card.texts.title || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font: AppFont.font(17, 600)
                }
                Text {
                    width: parent.width
                    text: card.texts.body || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
                Row {
                    id: appLine
                    topPadding: 3
                    spacing: 6
                    readonly property bool placed: (card.texts.country || "") !== "" || (card.texts.city || "") !== ""
                    LogoImage {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: available
                        width: 16
                        height: 16
                        store: card.logos
                        appPath: card.texts.appPath || ""
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: card.texts.appName || ""
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font: AppFont.font(12)
                    }
                    Text {
                        visible: appLine.placed
                        anchors.verticalCenter: parent.verticalCenter
                        text: "·"
                        color: Theme.textTertiary
                        font: AppFont.font(12)
                    }
                    LocationLabel {
                        visible: appLine.placed
                        anchors.verticalCenter: parent.verticalCenter
                        city: card.texts.city || ""
                        country: card.texts.country || ""
                        font: AppFont.font(12)
                        color: Theme.textTertiary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "· " + (card.texts.lastSeen || "")
                        textFormat: Text.PlainText
                        color: Theme.textTertiary
                        font: AppFont.font(12)
                    }
                }
            }
            Column {
                id: buttons
                anchors.right: parent.right
                spacing: 10
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    ActionButton {
                        objectName: "suggestionSecondary"
                        primary: false
                        text: card.texts.secondaryTitle || ""
                        onClicked: card.secondary()
                    }
                    ActionButton {
                        objectName: "suggestionPrimary"
                        text: card.texts.primaryTitle || ""
                        ToolTip.visible: hovered
                        ToolTip.text: card.texts.primaryHelp || ""
                        onClicked: card.primary()
                    }
                }
                AbstractButton {
                    id: detailsButton
                    objectName: "suggestionDetails"
                    anchors.right: parent.right
                    Accessible.name: card.expanded ? qsTr("Hide details") : qsTr("Show details")
                    onClicked: card.toggleDetails()
                    contentItem: Row {
                        spacing: 4
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Details")
                            color: Theme.textTertiary
                            font: AppFont.font(12)
                        }
                        Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.down"
                            pointSize: 10
                            color: Theme.textTertiary
                            rotation: card.expanded ? 180 : 0
                        }
                    }
                    background: Item {}
                }
            }
        }

        Rectangle {
            visible: opacity > 0
            opacity: card.expanded ? 1 : 0
            Behavior on opacity {
                enabled: !KitEnvironment.snapshotMode && !KitEnvironment.reduceMotion
                NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
            }
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        Item {
            id: detailsPane
            visible: opacity > 0
            opacity: card.expanded ? 1 : 0
            Behavior on opacity {
                enabled: !KitEnvironment.snapshotMode && !KitEnvironment.reduceMotion
                NumberAnimation { duration: 200; easing.type: Easing.OutQuad }
            }
            width: parent.width
            implicitHeight: detailsHolder.childrenRect.height
            Item {
                id: detailsHolder
                x: 62
                width: parent.width - 62
                height: childrenRect.height
            }
        }
    }
}
