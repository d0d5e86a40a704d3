import QtQuick
import Sentora.Kit

// The backdrop of panels and sheets: the active security mode's, red while the kill switch is
// on, cross-fading over 0.6 s when either changes (at once when motion is reduced or the scene
// is a still picture). A panel that knows no mode shows the home backdrop.
Backdrop {
    property bool killSwitch: false

    anchors.fill: parent
    alert: killSwitch
    animated: !KitEnvironment.reduceMotion && !KitEnvironment.snapshotMode
}
