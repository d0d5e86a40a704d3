import QtQuick
import Sentora.Kit

// A live control that gives way to a still drawing of itself in a still picture, where live
// controls do not draw faithfully. Only the one shown is made.
Loader {
    // The control, and its drawing.
    property Component live
    property Component still

    sourceComponent: SnapshotMode.value ? still : live
}
