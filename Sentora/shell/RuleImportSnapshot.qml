import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Rules
import Sentora.Shell

// The import preview on its own, for still pictures: the sample file the snapshot opened.
ApplicationWindow {
    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false

    width: 680
    height: 560
    color: Theme.windowFill

    RuleImportSheet {
        anchors.fill: parent
        files: model.ruleFiles
        logos: model.logos
    }
}
