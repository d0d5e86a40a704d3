import QtQuick
import Sentora.Kit
import Sentora.Logos

// One card of the quick review: the app and where it talks to, the suggestion for it and the
// hour it was last seen. Leaning towards allow (`lean` up to 1) tints it green with an "ALLOW"
// stamp, towards block (down to -1) red with a "BLOCK" stamp.
Item {
    id: card

    // appName, appPath, destination, country, title, body, symbol, suggestsBlock and time.
    property var texts: ({})
    property real lean: 0
    property bool onTop: false
    property LogoStore logos

    readonly property color allowColour: Theme.success
    readonly property color blockColour: Theme.danger

    width: 460
    height: 260
    Accessible.role: Accessible.StaticText
    Accessible.name: (texts.appName || "") + ", " + (texts.title || "")

    RectangleGlow {
        anchors.fill: face
        anchors.topMargin: 8
        anchors.bottomMargin: -8
        glowRadius: card.onTop ? 20 : 10
        cornerRadius: 22 + glowRadius
        spread: 0
        color: Qt.rgba(0, 0, 0, card.onTop ? 0.45 : 0.25)
    }
    Rectangle {
        id: face
        anchors.fill: parent
        radius: 22
        color: Qt.rgba(26 / 255, 18 / 255, 48 / 255, 1)
    }
    Rectangle {
        anchors.fill: parent
        radius: 22
        color: card.lean > 0 ? Qt.rgba(card.allowColour.r, card.allowColour.g, card.allowColour.b, 0.14 * card.lean)
                             : Qt.rgba(card.blockColour.r, card.blockColour.g, card.blockColour.b, -0.14 * card.lean)
        border.width: 1.5
        border.color: card.lean > 0.05 ? Qt.rgba(card.allowColour.r, card.allowColour.g, card.allowColour.b, 0.7 * card.lean)
                    : card.lean < -0.05 ? Qt.rgba(card.blockColour.r, card.blockColour.g, card.blockColour.b, -0.7 * card.lean)
                    : Qt.rgba(1, 1, 1, 0.09)
    }

    Column {
        x: 20
        y: 20
        width: card.width - 40
        height: card.height - 40
        spacing: 14

        Row {
            width: parent.width
            spacing: 12
            LogoImage {
                id: appIcon
                anchors.verticalCenter: parent.verticalCenter
                visible: available
                width: 52
                height: 52
                store: card.logos
                appPath: card.texts.appPath || ""
            }
            FakeIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !appIcon.available
                symbol: "app"
                palette: IconPalettes.violet
                size: 52
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 64
                spacing: 3
                Text {
                    width: parent.width
                    text: card.texts.appName || ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font: AppFont.font(16, 600)
                }
                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        id: destination
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, parent.width - flag.width - 6)
                        text: "→ " + (card.texts.destination || "")
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: Theme.textSecondary
                        font: AppFont.font(14)
                    }
                    FlagView {
                        id: flag
                        anchors.verticalCenter: parent.verticalCenter
                        country: card.texts.country || ""
                        flagHeight: 12
                    }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        Row {
            id: suggestion
            width: parent.width
            spacing: 10
            Item {
                width: 22
                height: symbol.height
                Symbol {
                    id: symbol
                    symbol: card.texts.symbol || ""
                    pointSize: 16
                    color: card.texts.suggestsBlock ? Theme.danger : Theme.accentSoft
                }
            }
            Column {
                width: parent.width - 32
                spacing: 5
                Text {
                    width: parent.width
                    text: card.texts.title || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font: AppFont.font(14, 600)
                }
                Text {
                    width: parent.width
                    text: card.texts.body || ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
            }
        }
    }
    // The badge and the hour stay at the bottom of the card.
    Item {
        x: 20
        width: card.width - 40
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 20
        height: badge.height
        Rectangle {
            id: badge
            readonly property color tone: card.texts.suggestsBlock ? Theme.danger : Theme.success
            width: badgeRow.implicitWidth + 18
            height: badgeRow.implicitHeight + 8
            radius: height / 2
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 5
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: card.texts.suggestsBlock ? "hand.raised.fill" : "checkmark.circle.fill"
                    pointSize: 11
                    color: badge.tone
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.texts.suggestsBlock ? qsTr("Vigila suggests: Block") : qsTr("Vigila suggests: Allow")
                    color: badge.tone
                    font: AppFont.font(11, 600)
                }
            }
        }
        TabularText {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: card.texts.time || ""
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }

    Stamp {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 18
        text: qsTr("ALLOW")
        tone: card.allowColour
        angle: 12
        opacity: Math.max(card.lean, 0)
    }
    Stamp {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 18
        text: qsTr("BLOCK")
        tone: card.blockColour
        angle: -12
        opacity: Math.max(-card.lean, 0)
    }

    component Stamp: Item {
        property alias text: word.text
        property color tone
        property real angle
        width: word.implicitWidth + 24
        height: word.implicitHeight + 8
        rotation: angle
        Accessible.ignored: true
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: 3
            border.color: parent.tone
        }
        Text {
            id: word
            anchors.centerIn: parent
            color: parent.tone
            font: {
                const heavy = AppFont.font(22, 900)
                heavy.letterSpacing = 2
                return heavy
            }
        }
    }
}
