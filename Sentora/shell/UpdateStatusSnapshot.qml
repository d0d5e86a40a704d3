import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Shell
import Sentora.Updates

// The update status chip in each of its states, for still pictures: with motion, each motion held
// at its most telling point; with the variant "reduceMotion", every glyph at rest.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false
    property bool reduceMotion: KitEnvironment.reduceMotion

    function showVariant(variant) {
        if (variant === "reduceMotion") reduceMotion = true
    }

    title: qsTr("Update status")
    width: 640
    height: 720
    color: Theme.windowFill

    Backdrop { anchors.fill: parent }

    Column {
        x: 24
        y: 24
        width: parent.width - 48
        spacing: 12

        Text {
            text: window.reduceMotion ? qsTr("Update status, motion reduced") : qsTr("Update status")
            color: Theme.textPrimary
            font: AppFont.font(17, 600)
        }
        Repeater {
            model: ["idle", "checking", "upToDate", "available", "downloading", "failed"]
            delegate: GlassSurface {
                id: card
                required property string modelData
                width: parent.width
                implicitHeight: chip.implicitHeight + 24
                radius: 14
                StillAppUpdater {
                    id: sample
                    sample: card.modelData
                }
                UpdateStatusView {
                    id: chip
                    objectName: "chip-" + card.modelData
                    x: 12
                    y: 12
                    width: parent.width - 24
                    updater: sample
                    scheduler: null  // the samples checked an hour before the wall clock's now
                    reduceMotion: window.reduceMotion
                    showsButton: card.modelData !== "available"
                }
            }
        }
    }
}
