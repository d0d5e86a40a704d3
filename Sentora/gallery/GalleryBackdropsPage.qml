import QtQuick
import Sentora.Gallery
import Sentora.Kit

// The gallery's backdrops: each security mode's, the kill switch's red, the sheet gradient, and a
// panel's background behind cards that arrive in turn.
Column {
    spacing: 24

    GallerySection {
        width: parent.width
        title: "Backdrops of the five modes and with the kill switch on (the glows' radii are points: 820 and 600)"
        Repeater {
            model: [["home", false], ["agent", false], ["coffeeShop", false], ["paranoid", false],
                ["underAttack", false], ["home", true]]
            delegate: Item {
                required property var modelData
                width: 380
                height: 230
                Backdrop {
                    anchors.fill: parent
                    level: parent.modelData[0]
                    alert: parent.modelData[1]
                }
                Text {
                    x: 12
                    y: 10
                    text: parent.modelData[1] ? "kill switch" : parent.modelData[0]
                    color: Theme.textSecondary
                    font: AppFont.font(12, 600)
                }
            }
        }
    }

    GallerySection {
        width: parent.width
        title: "The sheet gradient; a panel's background (coffee shop) with cards that arrive in turn"
        Item {
            width: 380
            height: 230
            SheetGradient {}
        }
        Item {
            width: 620
            height: 230
            clip: true
            ModePanelBackground { level: "coffeeShop" }
            Row {
                anchors.centerIn: parent
                spacing: 12
                Repeater {
                    model: 3
                    delegate: Card {
                        id: card
                        required property int index
                        width: 180
                        Staggered { index: card.index; target: card }
                        CardTitle { text: "Card " + (card.index + 1); symbol: "cup.and.saucer" }
                    }
                }
            }
        }
    }
}
