import QtQuick
import Sentora.Kit

// A card on the glass plate: an optional header (an app-icon tile, a title and a subtitle), the
// caller's content, and an optional secondary button at the trailing edge. It spans the width it
// is given.
GlassSurface {
    id: card

    property string icon
    property iconPalette palette: IconPalettes.violet
    property string title
    property string subtitle
    property string actionTitle
    // A function without arguments; the button shows only with both it and `actionTitle`.
    property var action: null
    property real padding: 16
    default property alias body: content.data

    readonly property bool hasHeader: title !== "" || icon !== ""
    readonly property bool hasButton: actionTitle !== "" && typeof action === "function"

    radius: Theme.cardRadius
    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding

    Column {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 12

        Row {
            visible: card.hasHeader
            width: parent.width
            spacing: 16

            FakeIcon {
                visible: card.icon !== ""
                symbol: card.icon
                palette: card.palette
                size: 44
            }
            Column {
                width: parent.width - (card.icon !== "" ? 44 + 16 : 0)
                spacing: 4
                Text {
                    visible: card.title !== ""
                    width: parent.width
                    text: card.title
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font: AppFont.font(17, 600)
                }
                Text {
                    visible: card.subtitle !== ""
                    width: parent.width
                    text: card.subtitle
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
            }
        }
        Column {
            id: content
            width: parent.width
            spacing: 8
        }
        Item {
            visible: card.hasButton
            width: parent.width
            implicitHeight: button.implicitHeight
            ActionButton {
                id: button
                objectName: "glassCardAction"
                anchors.right: parent.right
                primary: false
                text: card.actionTitle
                onClicked: card.action()
            }
        }
    }
}
