import QtQuick
import QtQuick.Controls
import Sentora.Kit

// A button for a destructive action that asks first: pressing it only opens a dialog with
// `question` (and `message` under it); `confirmed` is emitted when the user chooses `confirm`.
// "Cancel", Escape or a click beside the dialog close it and do nothing.
ActionButton {
    id: button

    property string question
    property string message
    property string confirm
    signal confirmed()

    readonly property alias asking: dialog.visible

    primary: false
    destructive: true
    Accessible.description: qsTr("Asks before it acts")
    onClicked: ask()

    function ask() {
        dialog.open()
    }

    Popup {
        id: dialog
        objectName: "confirmDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 20
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: Math.min(360, parent ? parent.width - 40 : 360)

        background: GlassSurface {
            radius: 14
        }
        Overlay.modal: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.45)
        }

        contentItem: Column {
            spacing: 12
            Text {
                width: dialog.availableWidth
                text: button.question
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textPrimary
                font: AppFont.font(14, 600)
            }
            Text {
                visible: button.message !== ""
                width: dialog.availableWidth
                text: button.message
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textSecondary
                font: AppFont.font(12)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                ActionButton {
                    objectName: "confirmAction"
                    text: button.confirm
                    primary: false
                    destructive: true
                    onClicked: {
                        dialog.close()
                        button.confirmed()
                    }
                }
                ActionButton {
                    objectName: "cancelAction"
                    text: qsTr("Cancel")
                    primary: false
                    onClicked: dialog.close()
                }
            }
        }
    }
}
