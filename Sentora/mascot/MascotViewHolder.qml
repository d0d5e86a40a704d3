import QtQuick
import Sentora.Kit
import Sentora.Mascot
import Sentora.Scheduling

// A window's one 3D mascot view, made with the window and kept for its whole life: Qt Quick 3D's
// threaded renderer can crash when a 3D view is made or destroyed while its window draws. A stage
// borrows the view (a MascotViewSpot) while it is in the window; here, unseen, it has no figure.
Item {
    id: holder

    required property Scheduler scheduler
    readonly property MascotView view: figure

    visible: false

    Mascot3DView {
        id: figure
        scheduler: holder.scheduler
        still: KitEnvironment.reduceMotion
        reduceMotion: KitEnvironment.reduceMotion
    }
}
