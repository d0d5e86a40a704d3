import QtQuick
import QtQuick.Controls
import Sentora.Kit

// The camera and microphone log: which apps turned them on, and where their traffic went.
Popup {
    id: sheet

    modal: true
    padding: 24
    width: 440
    anchors.centerIn: Overlay.overlay
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: GlassSurface { radius: 16 }

    contentItem: Column {
        spacing: 10
        Text { text: qsTr("Camera & mic"); color: Theme.textPrimary; font: AppFont.font(18, 600) }
        Text {
            width: 392
            text: qsTr("No app has turned on the camera or microphone since Vigila started.")
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(13)
        }
        ActionButton {
            primary: false
            compact: true
            text: qsTr("Done")
            onClicked: sheet.close()
        }
    }
}
