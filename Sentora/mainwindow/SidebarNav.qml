import QtQuick
import Sentora.Kit
import Sentora.MainWindow

// The sidebar's pages in their two sections; the selected row glows, a click switches the page.
Column {
    id: nav

    required property MainWindowState mainState

    // A still picture's: the hover card of a page's row, open.
    function openHelpCard(page, topic) {
        const row = rowNamed(nav, "sidebarRow" + page)
        if (row) row.openHelpCard(topic)
    }
    function rowNamed(item, name) {
        if (item.objectName === name) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = rowNamed(item.children[i], name)
            if (found) return found
        }
        return null
    }

    spacing: 4
    leftPadding: 12
    rightPadding: 12

    Repeater {
        model: [0, 1]

        Column {
            id: section

            required property int modelData

            width: nav.width - nav.leftPadding - nav.rightPadding
            spacing: 4
            topPadding: modelData === 1 ? 14 : 0

            Text {
                leftPadding: 12
                rightPadding: 12
                bottomPadding: 4
                text: nav.mainState.sectionTitle(section.modelData)
                font: AppFont.font(12)
                color: Theme.textTertiary
            }

            Repeater {
                model: nav.mainState.pages(section.modelData)

                SidebarRow {
                    required property int modelData
                    objectName: "sidebarRow" + modelData
                    helpTopic: nav.mainState.helpTopic(modelData)
                    scheduler: nav.mainState.scheduler
                    width: section.width
                    title: nav.mainState.title(modelData)
                    symbol: nav.mainState.symbol(modelData)
                    iconPalette: nav.mainState.palette(modelData)
                    badge: {
                        nav.mainState.setupBadge  // re-read when the badges change
                        return nav.mainState.badge(modelData)
                    }
                    selected: nav.mainState.page === modelData
                    onClicked: nav.mainState.select(modelData)
                }
            }
        }
    }
}
