import QtQuick
import Sentora.Kit
import Sentora.SettingsWindow

// How the application's text looks: the typography style, a preview in the fonts in force and,
// under Custom, a font for each script and role. A pick is stored at once, and the window is
// built again in the new fonts.
SettingsSection {
    id: section

    symbol: "textformat"
    title: qsTr("Fonts")
    sentence: qsTr("How Vigila’s text looks. Shield uses strong, military-style headings; sentences stay easy to read.")

    // A still picture's variants: "custom" and "menu" need the Custom style, which builds the
    // window again in its fonts; then "menu" opens the menu of the Latin headings.
    function prepareVariant(variant) {
        if ((variant === "custom" || variant === "menu") && !fonts.customShown) fonts.chooseStyle("custom")
    }
    function showVariant(variant) {
        if (variant !== "menu") return
        const menu = table.firstMenu()
        if (menu) menu.openMenu()
    }

    FontsSectionState {
        id: fonts
        fonts: AppFont
    }

    PillPicker {
        objectName: "stylePicker"
        selection: fonts.style
        options: fonts.styles
        onPicked: value => fonts.chooseStyle(value)
    }

    // The preview, in the fonts in force.
    Rectangle {
        objectName: "preview"
        width: parent.width
        height: preview.implicitHeight + 28
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.hairline
        Column {
            id: preview
            x: 14
            y: 14
            width: parent.width - 28
            spacing: 6
            // The heading and the number stand on one baseline.
            Item {
                width: parent.width
                height: Math.max(heading.y + heading.height, number.y + number.height)
                FontMetrics {
                    id: headingMetrics
                    font: heading.font
                }
                FontMetrics {
                    id: numberMetrics
                    font: number.font
                }
                Text {
                    id: heading
                    anchors.left: parent.left
                    anchors.right: number.left
                    anchors.rightMargin: 8
                    y: Math.max(0, numberMetrics.ascent - headingMetrics.ascent)
                    text: qsTr("Your computer is protected.")
                    elide: Text.ElideRight
                    color: Theme.textPrimary
                    font: AppFont.font(22, 700, "", "heading")
                }
                TabularText {
                    id: number
                    anchors.right: parent.right
                    y: Math.max(0, headingMetrics.ascent - numberMetrics.ascent)
                    text: fonts.previewNumber
                    color: Theme.textPrimary
                    font: AppFont.font(28, 600, "", "number")
                }
            }
            Text {
                width: parent.width
                text: qsTr("Every connection is checked by your rules and the on-device AI. Nothing needs you right now.")
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                font: AppFont.font(13, 400, "", "body")
            }
        }
    }

    // The custom table: a header, then a row per script with a menu per role.
    Grid {
        id: table
        objectName: "customTable"
        visible: fonts.customShown
        columns: 4
        columnSpacing: 10
        rowSpacing: 8
        verticalItemAlignment: Grid.AlignVCenter

        // The rows' labels and cells, one after the other as the grid fills its rows.
        readonly property var entries: {
            const list = [{ header: "" }, { header: qsTr("Headings") }, { header: qsTr("Text") },
                          { header: qsTr("Numbers") }]
            for (const row of fonts.rows) {
                list.push({ label: row.title })
                for (const cell of row.cells) list.push({ cell: cell, script: row.script })
            }
            return list
        }
        function firstMenu() {
            for (let i = 0; i < entries.length; ++i) {
                const entry = cells.itemAt(i)
                if (entry && entry.item && entry.item.openMenu) return entry.item
            }
            return null
        }

        Repeater {
            id: cells
            model: table.entries
            delegate: Loader {
                required property var modelData
                sourceComponent: modelData.cell ? menuCell : (modelData.label !== undefined ? rowLabel : header)
                property var entry: modelData
            }
        }
    }
    Component {
        id: header
        // The corner's header is empty, but it must keep its cell: a positioner passes over an
        // item without size.
        Text {
            width: Math.max(1, implicitWidth)
            height: Math.max(1, implicitHeight)
            text: parent.entry.header
            color: Theme.textTertiary
            font: AppFont.font(12)
        }
    }
    Component {
        id: rowLabel
        Text {
            text: parent.entry.label
            color: Theme.textPrimary
            font: AppFont.font(14)
        }
    }
    Component {
        id: menuCell
        FontMenuCell {
            objectName: "menu." + parent.entry.script + "." + parent.entry.cell.role
            cell: parent.entry.cell
            onChosen: id => fonts.chooseFont(id, parent.entry.cell.role, parent.entry.script)
        }
    }

    Text {
        width: parent.width
        text: qsTr("All fonts are free and open (SIL Open Font License) and stay on this computer.")
        wrapMode: Text.Wrap
        color: Theme.textTertiary
        font: AppFont.font(12)
    }
}
