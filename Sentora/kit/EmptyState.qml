import QtQuick
import Qt5Compat.GraphicalEffects
import Sentora.Kit

// What a page shows in place of an empty list: a picture, a headline, an explanation and, when
// the page offers one, a button that gets the user going. The picture is the `mascot` picture
// when one is given, otherwise an app-icon tile of `symbol` in `palette`. It fills the room it
// is given and centres its content there.
Item {
    id: state

    property string symbol
    property iconPalette palette: IconPalettes.violet
    property string title
    property string message
    property string actionTitle
    // A function without arguments; the button shows only with both it and `actionTitle`.
    property var action: null
    // The address of a mascot picture.
    property url mascot

    readonly property bool hasButton: actionTitle !== "" && typeof action === "function"

    // It takes the room its page gives it; alone it is as wide as its widest explanation.
    implicitWidth: 380 + 64
    implicitHeight: column.implicitHeight + 64

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, state.width - 64)
        spacing: 16

        Item {
            visible: state.mascot.toString() !== ""
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: picture.paintedWidth
            implicitHeight: 132
            Accessible.ignored: true

            DropShadow {
                anchors.fill: picture
                source: picture
                color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
                radius: 14
                samples: 29
                verticalOffset: 5
                cached: true
            }
            Image {
                id: picture
                anchors.centerIn: parent
                height: 132
                width: Math.max(1, sourceSize.height > 0 ? sourceSize.width * 132 / sourceSize.height : 132)
                source: state.mascot
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
        }
        FakeIcon {
            visible: state.mascot.toString() === ""
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: state.symbol
            palette: state.palette
            size: 96
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, column.width)
            text: state.title
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font: AppFont.font(22, 600)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, 380, column.width)
            text: state.message
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.textSecondary
            font: AppFont.font(14)
        }
        Item {
            visible: state.hasButton
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: button.implicitWidth
            implicitHeight: button.implicitHeight + 4
            ActionButton {
                id: button
                objectName: "emptyStateAction"
                y: 4
                text: state.actionTitle
                onClicked: state.action()
            }
        }
    }
}
