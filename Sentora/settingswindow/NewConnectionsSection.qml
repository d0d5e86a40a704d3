import QtQuick
import Sentora.Kit
import Sentora.MainWindow
import Sentora.SettingsWindow

// How new connections are asked about: the prompts, the answer when none comes, how long a
// prompt waits, and the distribution's own programs.
SettingsSection {
    id: section

    required property SettingsPageState view

    // A still picture's variant: "held" waits two minutes, longer than a connection is held.
    function showVariant(variant) {
        if (variant !== "held") return
        for (let step = 0; step < 6; ++step) view.increaseDeadline()
    }

    symbol: "hand.raised"
    title: qsTr("New connections")
    sentence: qsTr("What happens when an app goes online for the first time.")

    SettingsToggle {
        objectName: "promptsToggle"
        title: qsTr("Ask me before an unknown app connects")
        checked: section.view.promptsEnabled
        onToggled: on => section.view.setPromptsEnabled(on)
    }
    SettingsRow {
        id: timeoutRow
        title: qsTr("If I don't answer in time")
        SettingsPicker {
            objectName: "defaultAnswerPicker"
            label: timeoutRow.title
            titles: [qsTr("Allow (recommended)"), qsTr("Block")]
            current: section.view.defaultAllow ? 0 : 1
            onChosen: entry => section.view.setDefaultAllow(entry === 0)
        }
    }
    Column {
        width: parent.width
        spacing: 6
        SettingsRow {
            objectName: "deadlineRow"
            title: qsTr("Wait for my answer")
            detail: section.view.deadlineDetail
            Stepper {
                objectName: "deadlineStepper"
                label: section.view.deadlineLabel
                canIncrease: section.view.canIncreaseDeadline
                canDecrease: section.view.canDecreaseDeadline
                onIncreased: section.view.increaseDeadline()
                onDecreased: section.view.decreaseDeadline()
            }
        }
        // What the filter really holds, when that is less than the chosen wait.
        Row {
            objectName: "deadlineHeldNote"
            visible: section.view.deadlineHeldNote !== ""
            width: parent.width
            spacing: 6
            Symbol {
                symbol: "info.circle"
                pointSize: 11
                color: Theme.warning
            }
            Text {
                width: parent.width - 20
                text: section.view.deadlineHeldNote
                wrapMode: Text.Wrap
                color: Theme.warning
                font: AppFont.font(12)
            }
        }
    }
    SettingsToggle {
        objectName: "platformToggle"
        title: qsTr("Trust your Linux distribution's own programs without asking")
        checked: section.view.allowPlatformBinaries
        onToggled: on => section.view.setAllowPlatformBinaries(on)
    }
    Disclosure {
        title: qsTr("Details")
        Text {
            width: parent.width
            text: qsTr("UDP connections can wait at most %1 s; after that they get the default action, and your answer applies to the next one.").arg(9)
            wrapMode: Text.Wrap
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
}
