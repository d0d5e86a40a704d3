import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sentora.Guards
import Sentora.Kit

// One camera or microphone session of the log: the device, the app and how sure Vigila is of
// it, how long, what the app sent and received meanwhile and where to, and, when the app is
// known, the "Stop it" menu with its confirmations and outcomes.
GlassSurface {
    id: row

    required property var session
    required property CaptureLogState log

    // The remedy being confirmed, and the outcome being shown.
    property string confirming: ""
    property string result: ""
    // While its menu, a confirmation or an outcome is open.
    readonly property bool asking: menu.visible || confirmation.visible || outcomeAlert.visible

    function openMenu() { menu.popup(stop, 0, stop.height + 4) }
    function confirm(action) {
        row.confirming = action
        confirmation.open()
    }

    radius: 12
    implicitHeight: content.implicitHeight + 24

    Connections {
        target: row.log
        function onOutcome(sessionID, text) {
            if (sessionID !== row.session.id || text === "") return
            row.result = text
            outcomeAlert.open()
        }
    }

    RowLayout {
        id: content
        x: 12
        y: 12
        width: row.width - 24
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignTop
            width: 26; height: 26; radius: 13
            color: row.session.device === "camera" ? Qt.rgba(48 / 255, 209 / 255, 88 / 255, 1)
                                                   : Qt.rgba(1, 179 / 255, 64 / 255, 1)
            Accessible.ignored: true
            Symbol {
                anchors.centerIn: parent
                symbol: row.session.device === "camera" ? "video.fill" : "mic.fill"
                pointSize: 13
                color: Qt.rgba(0, 0, 0, 0.8)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            Text {
                Layout.fillWidth: true
                text: row.session.headline
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textPrimary
                font: AppFont.font(14, 500)
            }
            Text {
                Layout.fillWidth: true
                text: row.session.detail
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                font: AppFont.font(12)
            }
            Text {
                Layout.fillWidth: true
                visible: row.session.destinations !== ""
                text: row.session.destinations
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                color: Theme.textTertiary
                font: AppFont.font(12)
            }
        }
        ActionButton {
            id: stop
            objectName: "stopIt"
            Layout.alignment: Qt.AlignTop
            visible: row.session.hasUser
            primary: false
            compact: true
            symbol: "hand.raised.fill"
            text: qsTr("Stop it")
            highlighted: menu.visible
            onClicked: row.openMenu()
            ToolTip.visible: hovered && !menu.visible
            ToolTip.delay: 600
            ToolTip.text: row.session.menuHelp
        }
    }

    Menu {
        id: menu
        padding: 4
        width: Math.max(revokeItem.implicitWidth, quitItem.implicitWidth, blockItem.implicitWidth) + 8
        background: Rectangle {
            implicitWidth: 220
            radius: 8
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.stroke
        }
        StopMenuItem {
            id: revokeItem
            text: row.session.revokeItem
            symbol: row.session.device === "camera" ? "video.slash" : "mic.slash"
            onTriggered: row.confirm("revoke")
        }
        StopMenuItem {
            id: quitItem
            text: row.session.quitItem
            symbol: "xmark.app"
            onTriggered: row.confirm("quit")
        }
        StopMenuItem {
            id: blockItem
            text: qsTr("Block its internet…")
            symbol: "wifi.slash"
            onTriggered: row.confirm("block")
        }
        MenuSeparator { visible: row.log.canOpenPrivacySettings; height: visible ? implicitHeight : 0 }
        StopMenuItem {
            visible: row.log.canOpenPrivacySettings
            height: visible ? implicitHeight : 0
            text: qsTr("Open privacy settings")
            symbol: "hand.raised"
            onTriggered: row.log.openPrivacySettings(row.session.id)
        }
    }

    Popup {
        id: confirmation
        objectName: "confirmation"
        readonly property var words: row.confirming === "" ? ({}) : row.log.confirmation(row.session.id, row.confirming)
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 20
        width: Math.min(380, parent ? parent.width - 40 : 380)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: GlassSurface { radius: 14 }
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        onClosed: row.confirming = ""
        contentItem: Column {
            spacing: 12
            Text {
                width: confirmation.availableWidth
                text: confirmation.words.title ?? ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textPrimary
                font: AppFont.font(14, 600)
            }
            Text {
                width: confirmation.availableWidth
                text: confirmation.words.message ?? ""
                textFormat: Text.PlainText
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
                    text: confirmation.words.button ?? ""
                    primary: false
                    destructive: true
                    onClicked: {
                        // The remedy keeps the action it was started with.
                        const action = row.confirming
                        confirmation.close()
                        row.log.perform(row.session.id, action)
                    }
                }
                ActionButton {
                    text: qsTr("Cancel")
                    primary: false
                    onClicked: confirmation.close()
                }
            }
        }
    }

    Popup {
        id: outcomeAlert
        objectName: "outcome"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 20
        width: Math.min(380, parent ? parent.width - 40 : 380)
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: GlassSurface { radius: 14 }
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        onClosed: row.result = ""
        contentItem: Column {
            spacing: 12
            Text {
                width: outcomeAlert.availableWidth
                text: row.result
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textPrimary
                font: AppFont.font(14, 600)
            }
            ActionButton {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("OK")
                primary: false
                onClicked: outcomeAlert.close()
            }
        }
    }
}
