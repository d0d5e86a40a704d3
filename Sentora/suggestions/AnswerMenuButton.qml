import QtQuick
import QtQuick.Controls
import Sentora.Kit

// A button whose own click answers for this server and whose arrow opens the wider answers:
// this server, the whole website (only when there is one) and the whole app.
Row {
    id: button

    property string text
    // The items' texts: server, site (empty without a website) and app.
    property var items: ({})

    signal answered(string scope)

    spacing: 2

    ActionButton {
        objectName: button.objectName + ".server"
        primary: false
        compact: true
        text: button.text
        onClicked: button.answered("server")
    }
    ActionButton {
        id: arrow
        objectName: button.objectName + ".more"
        primary: false
        compact: true
        symbol: "chevron.down"
        Accessible.name: button.text
        onClicked: menu.open()

        Menu {
            id: menu
            y: arrow.height
            MenuItem {
                text: button.items.server || ""
                onTriggered: button.answered("server")
            }
            MenuItem {
                visible: (button.items.site || "") !== ""
                height: visible ? implicitHeight : 0
                text: button.items.site || ""
                onTriggered: button.answered("site")
            }
            MenuItem {
                text: button.items.app || ""
                onTriggered: button.answered("app")
            }
        }
    }
}
