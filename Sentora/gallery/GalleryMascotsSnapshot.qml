import QtQuick
import QtQuick.Controls
import Sentora.Gallery
import Sentora.Kit
import Sentora.Mascot
import Sentora.Shell

// Every mascot figure after its entrance, or (`flat`) every flat mascot picture, for the eye and
// for the screenshots.
ApplicationWindow {
    id: window

    required property AppModel model
    required property AppCommands commands
    property bool snapshot: false
    property bool flat: false

    title: flat ? "Sentora Mascot Pictures" : "Sentora Mascots"
    width: 1280
    height: 860
    color: Theme.windowFill

    Grid {
        anchors.fill: parent
        anchors.margins: 24
        columns: 9
        columnSpacing: 12
        rowSpacing: 16

        Repeater {
            model: window.flat ? MascotCatalog.pictures.concat(["MascotThreats", "MascotParental", "MascotUSB"])
                               : MascotCatalog.pictures
            delegate: Column {
                id: cell
                required property string modelData
                required property int index
                spacing: 4
                width: 124

                Item {
                    width: 124
                    height: 124
                    MascotOrb {
                        anchors.centerIn: parent
                        visible: window.flat
                        size: 88
                        color: Theme.accent
                        image: "image://mascot/" + cell.modelData
                    }
                    Loader {
                        anchors.fill: parent
                        active: !window.flat
                        sourceComponent: Mascot3DView {
                            scheduler: window.model.scheduler
                            model: MascotCatalog.models[cell.index]
                            play: 1
                            still: true
                        }
                    }
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textSecondary
                    font: AppFont.font(11)
                }
            }
        }
    }
}
