import QtQuick
import QtQuick.Templates as T

// A menu's entries made from a model, placed in `placedIn` after its first `offset` items. With
// `madeWhenShown` set, they are made the first time that menu is about to show (the menu itself,
// or the one a submenu opens from, so that a submenu opened from the keyboard starts on its first
// entry): nobody sees them before, and each costs the window's start a few milliseconds.
Instantiator {
    id: entries

    required property T.Menu placedIn
    property int offset: 0
    property T.Menu madeWhenShown: null

    active: madeWhenShown === null
    onObjectAdded: (index, object) => placedIn.insertItem(offset + index, object)
    onObjectRemoved: (index, object) => placedIn.removeItem(object)

    // A property: an Instantiator's children are its delegate.
    property Connections opening: Connections {
        target: entries.madeWhenShown
        function onAboutToShow() { entries.active = true }
    }
}
