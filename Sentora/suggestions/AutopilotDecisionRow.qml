import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Logos

// One answer the autopilot gave by itself: what it did for which app and destination, how sure
// it was and why, and the undo that takes its rule back.
Item {
    id: row

    property bool blocked: false
    property string title
    property string detail
    property string appPath
    property LogoStore logos

    signal undo()

    implicitHeight: Math.max(icon.height, texts.implicitHeight, undoButton.implicitHeight) + 16

    GlassIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        symbol: row.blocked ? "hand.raised" : "checkmark"
        size: 30
        tint: row.blocked ? Theme.danger : Theme.success
    }
    Column {
        id: texts
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: capsule.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Row {
            width: parent.width
            spacing: 6
            LogoImage {
                id: appIcon
                anchors.verticalCenter: parent.verticalCenter
                visible: available
                width: 14
                height: 14
                store: row.logos
                appPath: row.appPath
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (appIcon.visible ? 20 : 0)
                text: row.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textPrimary
                font: AppFont.font(14, 500)
            }
        }
        Text {
            width: parent.width
            text: row.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
    VerdictCapsule {
        id: capsule
        anchors.right: undoButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        kind: row.blocked ? "blocked" : "allowed"
    }
    ActionButton {
        id: undoButton
        objectName: "decisionUndo"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        primary: false
        compact: true
        text: qsTr("Undo")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Remove the rule and teach the AI the opposite")
        onClicked: row.undo()
    }
}
