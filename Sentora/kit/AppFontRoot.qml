import QtQuick
import Sentora.Kit

// The root of a window's content: it builds `content` again whenever the typography style
// changes, so every text asks for its font anew, and gives the window (its controls and the
// texts that set no font) the body face when the style sets one; the standard look keeps the
// desktop's font.
Loader {
    id: root

    property Component content

    sourceComponent: content

    function applyWindowFont() {
        const window = root.Window.window
        if (window && "font" in window) window.font = AppFont.setsWindowFont ? AppFont.windowFont() : Qt.application.font
    }

    Connections {
        target: AppFont
        function onSettingsChanged() {
            root.sourceComponent = null
            root.sourceComponent = Qt.binding(() => root.content)
            root.applyWindowFont()
        }
    }
    Component.onCompleted: applyWindowFont()
}
