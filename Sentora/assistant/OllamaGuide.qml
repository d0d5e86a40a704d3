import QtQuick
import Sentora.Assistant
import Sentora.Kit
import Sentora.Scheduling

// The card that walks the user through making the assistant's model ready: install (or update)
// Ollama, start it, download the model. While it is on screen its guide checks the server.
GlowOutline {
    id: card

    required property AIEngine engine
    required property Scheduler scheduler
    property bool shown: visible

    radius: 16
    active: true
    implicitHeight: column.implicitHeight + 32

    ModelSetupGuide {
        id: guide
        engine: card.engine
        scheduler: card.scheduler
        active: card.shown && !KitEnvironment.snapshotMode
    }

    Column {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 12

        Row {
            spacing: 8
            GlassIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "cpu"
                size: 28
                tint: Theme.accentPale
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Use Vigila’s AI on this computer")
                font: AppFont.font(17, 600)
                color: Theme.textPrimary
            }
        }
        Row {
            width: parent.width
            spacing: 6
            Symbol {
                id: lock
                symbol: "lock"
                pointSize: 12
                color: Theme.textSecondary
            }
            Text {
                width: parent.width - lock.width - parent.spacing
                text: qsTr("Ollama runs the AI on this computer. Vigila talks to it only on this computer, and your orders are sent nowhere else.")
                font: AppFont.font(12)
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }

        ModelSetupStep {
            width: parent.width
            number: 1
            stepState: guide.installState
            title: guide.installTitle
            explanation: guide.installText
            ActionButton {
                text: qsTr("Download Ollama")
                onClicked: Qt.openUrlExternally(guide.downloadPage)
            }
            CommandRow {
                width: parent.width
                label: qsTr("Or run this in a terminal:")
                command: guide.installCommand
                copied: guide.installCopied
                onCopyRequested: guide.copy(guide.installCommand)
            }
        }
        ModelSetupStep {
            width: parent.width
            number: 2
            stepState: guide.startState
            title: qsTr("Start Ollama")
            explanation: qsTr("Ollama must be running: start it here, or start the service its installer set up (systemctl start ollama).")
            ActionButton {
                text: qsTr("Start Ollama")
                onClicked: guide.startServer()
            }
        }
        ModelSetupStep {
            width: parent.width
            number: 3
            stepState: guide.modelState
            title: qsTr("Download the model")
            explanation: guide.modelText
            Column {
                visible: guide.pulling
                width: Math.min(parent.width, 320)
                spacing: 4
                Rectangle {
                    width: parent.width
                    height: 6
                    radius: 3
                    color: Qt.rgba(1, 1, 1, 0.12)
                    Accessible.role: Accessible.ProgressBar
                    Accessible.name: guide.downloadLabel
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, guide.downloadFraction))
                        height: parent.height
                        radius: parent.radius
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0; color: Theme.accent }
                            GradientStop { position: 1; color: Theme.accentSoft }
                        }
                    }
                }
                Text {
                    text: guide.downloadLabel
                    font: AppFont.font(12)
                    color: Theme.textTertiary
                }
            }
            ActionButton {
                visible: !guide.pulling
                text: qsTr("Download the model")
                onClicked: guide.downloadModel()
            }
            Text {
                visible: guide.downloadError !== ""
                width: parent.width
                text: guide.downloadError
                textFormat: Text.PlainText
                font: AppFont.font(12)
                color: Theme.warning
                wrapMode: Text.Wrap
            }
            CommandRow {
                width: parent.width
                label: qsTr("Or run this in a terminal:")
                command: guide.pullCommand
                copied: guide.pullCopied
                onCopyRequested: guide.copy(guide.pullCommand)
            }
        }

        Item {
            width: parent.width
            height: checkAgain.implicitHeight
            ActionButton {
                id: checkAgain
                anchors.right: parent.right
                primary: false
                text: qsTr("Check again")
                onClicked: guide.checkAgain()
            }
        }
    }
}
