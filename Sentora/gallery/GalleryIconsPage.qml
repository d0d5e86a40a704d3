import QtQuick
import Sentora.Gallery
import Sentora.Kit
import Sentora.Logos
import Sentora.Shell

// The gallery's icons and drawings: matte glow icons, still drawings of controls, the tray's
// pictures and an app icon from the logo store.
Column {
    id: page

    property AppModel model

    spacing: 24

    GallerySection {
        width: parent.width
        title: "Matte glow icons at 36 points, the seven glows off and on"
        Repeater {
            model: GlowColors.names
            delegate: Column {
                required property string modelData
                spacing: 10
                MatteGlowIcon { symbol: "shield.fill"; color: GlowColors.named(parent.modelData) }
                MatteGlowIcon { symbol: "shield.fill"; color: GlowColors.named(parent.modelData); on: true }
                Text {
                    text: parent.modelData
                    color: Theme.textSecondary
                    font: AppFont.font(10)
                }
            }
        }
        MatteGlowIcon { symbol: "gamecontroller"; size: 64; color: GlowColors.skyViolet; on: true }
    }

    GallerySection {
        width: parent.width
        title: "Still drawings: switches on and off (small, mini), pop-up pickers with and without a symbol; a switch that gives way to its drawing"
        SwitchDrawing { on: true; tint: Theme.success }
        SwitchDrawing { on: false }
        SwitchDrawing { on: true; small: false }
        PopUpDrawing { width: 180; title: "Alert"; symbol: "bell" }
        PopUpDrawing { width: 180; title: "Coffee shop" }
        PopUpDrawing { title: "Natural width" }
        SnapshotStandIn {
            live: Component { KestSwitch { text: "Live switch"; checked: true } }
            still: Component { SwitchDrawing { on: true; tint: Theme.success } }
        }
    }

    GallerySection {
        width: parent.width
        title: "The tray's pictures: the four moods in white and in black on light, blocked, upload surge; an app icon"
        Repeater {
            model: ["protected", "observing", "lockdown", "killSwitch"]
            delegate: MascotGlyphView { required property string modelData; picture: modelData; width: 36; height: 36 }
        }
        Rectangle {
            width: 4 * 36 + 3 * 8 + 16
            height: 52
            radius: 8
            color: "#E8E6EE"
            Row {
                anchors.centerIn: parent
                spacing: 8
                Repeater {
                    model: ["protected", "observing", "lockdown", "killSwitch"]
                    delegate: MascotGlyphView { required property string modelData; picture: modelData; tint: "black"; width: 36; height: 36 }
                }
            }
        }
        MascotGlyphView { picture: "blocked"; width: 36; height: 36 }
        MascotGlyphView { picture: "surge" }
        MascotGlyphView { picture: "protected" }
        LogoImage { width: 32; height: 32; store: page.model ? page.model.logos : null; appPath: "/bin/sh" }
    }
}
