import QtQuick
import QtQuick.Dialogs
import Sentora.Rules

// The desktop's open and save dialogs for rules files, and the preview of an import. A file that
// cannot be read or written is reported by the rule files service in its `error`.
Item {
    id: dialogs

    required property var files
    property var logos: null
    // Writes the rules to the chosen file; every stored rule when none is given.
    property var exportRules: null

    function chooseImport() { openDialog.open() }
    function chooseExport() { saveDialog.open() }

    FileDialog {
        id: openDialog
        fileMode: FileDialog.OpenFile
        nameFilters: dialogs.files.nameFilters
        onAccepted: if (dialogs.files.openFile(selectedFile)) previewWindow.show()
    }
    FileDialog {
        id: saveDialog
        fileMode: FileDialog.SaveFile
        nameFilters: dialogs.files.nameFilters
        currentFile: dialogs.files.exportFileName
        onAccepted: dialogs.exportRules ? dialogs.exportRules(selectedFile) : dialogs.files.exportAll(selectedFile)
    }
    Window {
        id: previewWindow
        title: qsTr("Import rules")
        modality: Qt.ApplicationModal
        width: 680
        height: 560
        minimumWidth: 680
        minimumHeight: 560
        color: "#08070B"
        onClosing: dialogs.files.cancelImport()
        RuleImportSheet {
            anchors.fill: parent
            files: dialogs.files
            logos: dialogs.logos
            onFinished: previewWindow.hide()
        }
    }
}
