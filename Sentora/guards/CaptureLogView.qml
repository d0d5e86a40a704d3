import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Guards
import Sentora.Kit

// The camera and microphone log: the sessions in progress, then the ended ones newest first,
// each with its remedies, and the button that clears the ended ones.
Popup {
    id: sheet

    required property CaptureLogState log

    // The row of the list at `index`, for still pictures.
    function rowAt(index) {
        list.positionViewAtIndex(index, ListView.Beginning)
        return list.itemAtIndex(index)
    }

    parent: Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    width: Math.max(620, Math.min(720, parent ? parent.width - 48 : 620))
    height: Math.max(480, Math.min(640, parent ? parent.height - 48 : 480))
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 16
        clip: true
        color: Theme.sheetBottom
        SheetGradient {}
    }

    // Rows asking something of the user: Return answers them, not the sheet.
    property int asking: 0

    // "Done" is the sheet's default action.
    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: sheet.visible && sheet.asking === 0 && !clearLog.asking
        onActivated: sheet.close()
    }

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Text {
                    text: qsTr("Camera & microphone")
                    color: Theme.textPrimary
                    font: AppFont.font(22, 600)
                    Accessible.role: Accessible.Heading
                }
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Which app turned them on, for how long, and where that app's traffic went meanwhile. Kept on this computer only.")
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    font: AppFont.font(14)
                }
            }
            ActionButton {
                Layout.alignment: Qt.AlignTop
                objectName: "done"
                text: qsTr("Done")
                onClicked: sheet.close()
            }
        }

        ListView {
            id: list
            objectName: "sessions"
            visible: count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 12
            // Made only while the sheet shows: a live session's rows change with every look.
            model: sheet.visible ? sheet.log.rows : []
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: CaptureRow {
                required property var modelData
                width: list.width - 14
                session: modelData
                log: sheet.log
                onAskingChanged: sheet.asking += asking ? 1 : -1
                Component.onDestruction: if (asking) sheet.asking -= 1
            }
        }
        EmptyState {
            visible: list.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            symbol: "video.slash"
            palette: IconPalettes.indigo
            title: qsTr("Nothing yet")
            message: qsTr("When an app turns on the camera or microphone, it shows up here.")
            mascot: "image://mascot/MascotAsleep"
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: qsTr("The microphone's app comes from the sound server, and the camera's from the programs that hold it open. When a camera's holder can't be seen, Vigila names the app on the microphone at the same time, or else the app in front.")
                wrapMode: Text.Wrap
                color: Theme.textTertiary
                font: AppFont.font(12)
            }
            ConfirmButton {
                id: clearLog
                objectName: "clearLog"
                visible: sheet.log.hasHistory
                text: qsTr("Clear log")
                question: qsTr("Clear the camera and microphone log?")
                message: qsTr("This can’t be undone.")
                confirm: qsTr("Clear log")
                onConfirmed: sheet.log.clearHistory()
            }
        }
    }
}
