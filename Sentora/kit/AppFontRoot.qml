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

    // The standard controls inside (lists of choices and their menus, context menus, tooltips)
    // draw in the kit's dark colours, as the window does.
    palette.window: Theme.windowFill
    palette.windowText: Theme.textPrimary
    palette.base: Theme.surfaceRaised
    palette.alternateBase: Theme.surface
    palette.text: Theme.textPrimary
    palette.button: Theme.surfaceRaised
    palette.buttonText: Theme.textPrimary
    palette.light: Theme.surfaceRaised
    palette.midlight: Theme.surfaceInset
    palette.mid: Theme.strokeStrong
    palette.dark: Theme.windowFill
    palette.shadow: Theme.windowFill
    palette.highlight: Theme.accent
    palette.highlightedText: Theme.textPrimary
    palette.toolTipBase: Theme.surfaceRaised
    palette.toolTipText: Theme.textPrimary
    palette.placeholderText: Theme.textTertiary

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
