import QtQuick
import Sentora.Kit
import Sentora.SettingsWindow

// Whether the application keeps a record of connections, how many it holds, deleting it, and
// where it is kept.
SettingsSection {
    id: section

    required property SettingsPageState view

    // A still picture's variant: "details" opens the details.
    function showVariant(variant) {
        if (variant === "details") details.expanded = true
    }

    symbol: "clock.arrow.circlepath"
    title: qsTr("Connection history")
    sentence: qsTr("A 7-day record of connections, kept only on this computer.")

    SettingsToggle {
        objectName: "historyToggle"
        title: qsTr("Keep a connection history")
        checked: section.view.flowLogEnabled
        onToggled: on => section.view.setFlowLogEnabled(on)
    }
    SettingsRow {
        objectName: "savedConnectionsRow"
        title: qsTr("Saved connections")
        detail: section.view.savedConnections
        ConfirmButton {
            objectName: "deleteHistory"
            compact: true
            text: qsTr("Delete History")
            question: qsTr("Delete your connection history?")
            message: qsTr("Your saved connections, the traffic statistics behind the charts and the servers Vigila has noted are erased from this computer. Your rules are kept.")
            confirm: qsTr("Delete History")
            onConfirmed: section.view.deleteHistory()
        }
    }
    Text {
        objectName: "historyError"
        visible: text !== ""
        width: parent.width
        text: section.view.historyError
        wrapMode: Text.Wrap
        color: Theme.danger
        font: AppFont.font(12)
    }
    Disclosure {
        id: details
        title: qsTr("Details")
        TextEdit {
            objectName: "databasePath"
            width: parent.width
            readOnly: true
            selectByMouse: true
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.WrapAnywhere
            text: qsTr("Stored in Vigila's shared folder: %1").arg(section.view.databasePath)
            color: Theme.textTertiary
            selectionColor: Theme.accent
            font: AppFont.font(12, 400, "monospaced")
        }
    }
}
