import QtQuick
import QtQuick.Layouts
import Sentora.Kit
import Sentora.Scheduling
import Sentora.Settings
import Sentora.Updates

// The Settings window's Updates section: whether Vigila looks for new versions by itself, the
// update status chip with its check button and, while a verified release is on offer, that
// release with its download button.
SettingsSection {
    id: section

    required property AppUpdater updater
    required property Scheduler scheduler

    symbol: "arrow.down.app"
    title: qsTr("Vigila updates")

    UpdatesState {
        id: offer
        updater: section.updater
    }

    // "Check for new versions": two choices, one of them chosen.
    Column {
        objectName: "modePicker"
        width: parent.width
        spacing: 6
        Accessible.role: Accessible.Grouping
        Accessible.name: pickerTitle.text

        Text {
            id: pickerTitle
            width: parent.width
            text: qsTr("Check for new versions")
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font: AppFont.font(14)
        }
        Repeater {
            model: [
                { title: qsTr("Automatically, once a day"), automatic: true },
                { title: qsTr("Only when I ask"), automatic: false }
            ]
            delegate: Item {
                id: option
                required property var modelData
                readonly property bool chosen: offer.automatic === modelData.automatic
                objectName: modelData.automatic ? "automaticChecks" : "manualChecks"
                width: parent.width
                implicitHeight: Math.max(20, optionTitle.implicitHeight)
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.title
                Accessible.checked: chosen

                Rectangle {
                    id: dot
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 8
                    color: option.chosen ? Theme.accent : Qt.rgba(1, 1, 1, optionArea.containsMouse ? 0.12 : 0.06)
                    border.width: 1
                    border.color: option.chosen ? Theme.accentSoft : Theme.strokeStrong
                    Rectangle {
                        visible: option.chosen
                        anchors.centerIn: parent
                        width: 6
                        height: 6
                        radius: 3
                        color: Theme.textPrimary
                    }
                }
                Text {
                    id: optionTitle
                    anchors.left: dot.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: option.modelData.title
                    wrapMode: Text.Wrap
                    color: Theme.textPrimary
                    font: AppFont.font(14)
                }
                MouseArea {
                    id: optionArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: offer.automatic = option.modelData.automatic
                }
            }
        }
    }

    UpdateStatusView {
        objectName: "updateStatus"
        width: parent.width
        updater: section.updater
        scheduler: section.scheduler
        showsButton: true
    }

    // The verified release on offer; hidden while it downloads.
    Column {
        objectName: "releaseBlock"
        visible: offer.releaseShown
        width: parent.width
        spacing: 8

        Text {
            width: parent.width
            text: offer.headline
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textPrimary
            font: AppFont.font(14, 600)
        }
        Text {
            visible: offer.notes !== ""
            width: parent.width
            text: offer.notes
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
        ActionButton {
            objectName: "downloadRelease"
            primary: false
            compact: true
            text: qsTr("Download and Open")
            onClicked: offer.download()
        }
        Text {
            width: parent.width
            text: qsTr("Vigila checks the download against the fingerprint its server signed, then opens it with your package installer. Installing it replaces this version; your rules and settings stay.")
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }

    Text {
        width: parent.width
        text: qsTr("The check asks Vigila’s server for the latest version number. It sends nothing about you or your connections.")
        wrapMode: Text.Wrap
        color: Theme.textTertiary
        font: AppFont.font(12)
    }
}
