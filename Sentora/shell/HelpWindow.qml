import QtQuick
import QtQuick.Controls
import Sentora.HelpCenter
import Sentora.Kit
import Sentora.Shell

// The help window: the help centre, in the user's fonts.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    title: qsTr("Vigila Help")
    minimumWidth: 620
    minimumHeight: 520
    width: Math.min(720, Screen.desktopAvailableWidth)
    height: Math.min(680, Math.max(520, Screen.desktopAvailableHeight))
    color: Theme.backdropBase

    // A still picture's variant: "search" shows answers to a question, "nothing" a question
    // without any.
    function showVariant(variant) { content.item.showVariant(variant) }

    AppFontRoot {
        id: content
        anchors.fill: parent
        content: HelpCenterView {
            objectName: "helpCenter"
            help: window.model.help
            navigation: window.model.navigation
            scheduler: window.model.scheduler
            onMainWindowRequested: window.commands.openWindow("main")
            onSettingsRequested: window.commands.openWindow("settings")
        }
    }
}
