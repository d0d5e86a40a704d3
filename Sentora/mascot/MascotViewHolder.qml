import QtQuick
import Sentora.Kit
import Sentora.Mascot
import Sentora.Scheduling

// A window's one 3D mascot view, kept for the window's whole life once made: Qt Quick 3D's
// threaded renderer can crash when a 3D view is made or destroyed while its window draws. A stage
// borrows the view (a MascotViewSpot) while it is in the window; here, unseen, it has no figure.
// The view is made from its file when a stage first asks (`wanted`): the window's own start
// loads no 3D, as before (loading Qt Quick 3D with the window made another window's start fail
// now and then).
Item {
    id: holder

    required property Scheduler scheduler
    property bool wanted: false
    readonly property Item view: keeper.item

    visible: false

    onWantedChanged: if (wanted && !keeper.item) keeper.setSource(Qt.resolvedUrl("Mascot3DView.qml"), {scheduler: holder.scheduler})

    Loader {
        id: keeper
    }
    Binding { when: keeper.item !== null; target: keeper.item; property: "still"; value: KitEnvironment.reduceMotion }
    Binding { when: keeper.item !== null; target: keeper.item; property: "reduceMotion"; value: KitEnvironment.reduceMotion }
}
