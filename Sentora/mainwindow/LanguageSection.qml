import QtQuick
import Sentora.Assistant
import Sentora.Kit
import Sentora.MainWindow

// The settings' language section: Vigila's language apart from the system's, taking effect at
// the next start, which "Restart Now" brings about.
SettingsSection {
    id: section

    // A still picture: the section shows the system's language and stores nothing.
    property bool still: false
    // The new instance runs: this one is asked to quit.
    signal quitRequested()

    // A still picture's variant: "changed" shows a language chosen, with the restart notice.
    function showVariant(variant) {
        if (variant === "changed") language.choose(2)
    }

    symbol: "globe"
    title: qsTr("Language")
    sentence: qsTr("Vigila’s language, independently of your computer’s.")

    LanguageSectionState {
        id: language
        still: section.still
        onRelaunched: section.quitRequested()
    }

    SettingsRow {
        width: parent.width
        title: qsTr("Language")
        SettingsPicker {
            label: qsTr("Language")
            titles: language.titles
            current: language.current
            onChosen: entry => language.choose(entry)
        }
    }
    Row {
        visible: language.changed
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Vigila switches to the new language after a restart.")
            font: AppFont.font(12)
            color: Theme.textSecondary
        }
        ActionButton {
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            text: qsTr("Restart Now")
            onClicked: language.restart()
        }
    }
    Text {
        visible: language.restartFailure !== ""
        width: parent.width
        text: language.restartFailure
        font: AppFont.font(12)
        color: Theme.warning
        wrapMode: Text.Wrap
    }
}
