import QtQuick
import QtQuick.Controls
import Sentora.Connections
import Sentora.Kit
import Sentora.Logos
import Sentora.MainWindow
import Sentora.Protection
import Sentora.Rules
import Sentora.RulesEditor
import Sentora.Scheduling

// The Rules page: the header with the Simple / Expert switch and "Add rule", the toolbar (search,
// order, group, unused, delete, import, export), then the rules as a simple list in sections by
// who made them or as the expert table; the rule menu, the delete confirmation and the editor.
Item {
    id: page

    required property RuleStore rules
    required property ConnectionStore connections
    required property Scheduler scheduler
    required property RuleFiles ruleFiles
    required property LogoStore logos
    property bool snapshot: false

    RulesPageState {
        id: pageState
        rules: page.rules
        connections: page.connections
        scheduler: page.scheduler
        ruleFiles: page.ruleFiles
    }

    // A still picture's variant: "details" (the first row's details open), "menu" (its menu
    // open), "expert" (the table),
    // "delete" (the confirmation for the first two rows), "editor-<kind>" (the editor of the first
    // rule of that kind, or a new one), "editor-advanced" (a range's rule with its advanced fields
    // open).
    function showVariant(variant) {
        if (variant === "details")
            pageState.expandFirstRow()
        if (variant === "menu" && pageState.openFirstRowMenu())
            ruleMenu.popup(list.mapToItem(page, 260, 40))
        if (variant === "expert")
            pageState.showExpert(true)
        if (variant === "delete") {
            pageState.selectFirstRows(2)
            pageState.requestDeleteSelection()
        }
        if (variant.startsWith("editor-")) {
            const kind = variant.substring(7)
            pageState.editFirstOfKind(kind === "advanced" ? "cidr" : kind)
            if (kind === "advanced" && editorForm.item)
                editorForm.item.showAdvanced()
        }
    }

    Column {
        id: column
        x: 28
        y: 24
        width: page.width - 56
        height: page.height - 48
        spacing: 16

        Item {
            id: headerCard
            width: parent.width
            height: headerColumn.implicitHeight + 40
            Staggered { index: 0 }
            GlassSurface {
                anchors.fill: parent
                radius: 20
            }
            Column {
                id: headerColumn
                x: 20
                y: 20
                width: parent.width - 40
                spacing: 16

                Item {
                    width: parent.width
                    height: Math.max(pageHeader.implicitHeight, trailing.implicitHeight)
                    ControlPageHeader {
                        id: pageHeader
                        width: parent.width - trailing.width - 16
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "checklist"
                        title: qsTr("Rules")
                        sentence: qsTr("Rules decide which apps may go online and where. Vigila checks them for every connection.")
                        mascot: "MascotRules"
                    }
                    Row {
                        id: trailing
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 12
                        PillPicker {
                            anchors.verticalCenter: parent.verticalCenter
                            selection: pageState.expert
                            options: [{value: false, title: qsTr("Simple")}, {value: true, title: qsTr("Expert")}]
                            onPicked: value => pageState.expert = value
                            HoverHandler { id: modeHover }
                            ToolTip.visible: modeHover.hovered && !KitEnvironment.snapshotMode
                            ToolTip.text: qsTr("Simple: one plain row per rule. Expert: every technical column, sortable.")
                        }
                        ActionButton {
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "plus"
                            text: qsTr("Add rule")
                            onClicked: pageState.addRule()
                        }
                    }
                }

                RulesToolbar {
                    width: parent.width
                    pageState: pageState
                    onImportRequested: fileDialogs.chooseImport()
                    onExportRequested: fileDialogs.chooseExport()
                }
            }
        }

        Item {
            id: listCard
            width: parent.width
            height: parent.height - headerCard.height - parent.spacing
            Staggered { index: 1 }
            GlassSurface {
                anchors.fill: parent
                radius: 20
            }
            EmptyState {
                anchors.fill: parent
                visible: pageState.content === "empty"
                symbol: "checklist"
                palette: IconPalettes.indigo
                title: qsTr("No rules yet")
                message: qsTr("Rules appear here when you answer a question from Vigila, accept a suggestion, or add one yourself.")
                actionTitle: qsTr("Add rule")
                action: () => pageState.addRule()
            }
            EmptyState {
                anchors.fill: parent
                visible: pageState.content === "noMatch"
                symbol: "magnifyingglass"
                palette: IconPalettes.indigo
                title: qsTr("No matching rules")
                message: qsTr("Nothing matches your search or filters. Try another word, or show every group.")
            }
            RulesTable {
                anchors.fill: parent
                visible: pageState.content === "table"
                pageState: pageState
                logos: page.logos
                onMenuRequested: id => page.openMenu(id)
            }
            ListView {
                id: list
                objectName: "rulesList"
                anchors.fill: parent
                anchors.margins: 10
                visible: pageState.content === "list"
                clip: true
                spacing: 2
                reuseItems: true
                focus: true
                activeFocusOnTab: true
                interactive: !KitEnvironment.snapshotMode
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                model: pageState.list
                Keys.onDeletePressed: pageState.requestDeleteSelection()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_Backspace) {
                        pageState.requestDeleteSelection()
                        event.accepted = true
                    }
                }
                delegate: Loader {
                    id: lineLoader
                    required property var line
                    required property bool header
                    required property bool selected
                    required property bool expanded
                    width: list.width
                    sourceComponent: header ? sectionHeader : ruleRow

                    Component {
                        id: sectionHeader
                        Row {
                            spacing: 6
                            leftPadding: 12
                            rightPadding: 12
                            topPadding: lineLoader.line.first ? 4 : 14
                            bottomPadding: 4
                            Accessible.role: Accessible.Heading
                            Accessible.name: lineLoader.line.title || ""
                            Text {
                                text: lineLoader.line.title || ""
                                color: Qt.rgba(1, 1, 1, 0.65)
                                font: AppFont.font(12, 600)
                            }
                            Text {
                                text: lineLoader.line.count || ""
                                color: Qt.rgba(1, 1, 1, 0.55)
                                font: AppFont.font(12, 400, "", "number")
                            }
                        }
                    }
                    Component {
                        id: ruleRow
                        RuleListRow {
                            line: lineLoader.line
                            selected: lineLoader.selected
                            expanded: lineLoader.expanded
                            logos: page.logos
                            onSelectRequested: click => {
                                list.forceActiveFocus()
                                pageState.select(lineLoader.line.id, click)
                            }
                            onOpenRequested: pageState.edit(lineLoader.line.id)
                            onMenuRequested: page.openMenu(lineLoader.line.id)
                            onEnabledRequested: on => pageState.setRuleEnabled(lineLoader.line.id, on)
                            onDetailsToggled: pageState.toggleDetails(lineLoader.line.id)
                            details: Component {
                                RuleDetails {
                                facts: lineLoader.expanded ? pageState.detailsOf(lineLoader.line.id) : []
                                quick: lineLoader.line.quick === true
                                onQuickRequested: on => pageState.setRuleQuick(lineLoader.line.id, on)
                                onEditRequested: pageState.edit(lineLoader.line.id)
                                onDeleteRequested: pageState.requestDelete(lineLoader.line.id)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    function openMenu(id) {
        pageState.openMenu(id)
        ruleMenu.popup()
    }

    Menu {
        id: ruleMenu
        // Wide enough for the Quick switch's sentence.
        width: 300
        MenuEntries {
            placedIn: ruleMenu
            model: pageState.menu
            delegate: MenuItem {
                required property var modelData
                text: modelData.title
                enabled: modelData.enabled
                checkable: modelData.checkable === true
                checked: modelData.checked === true
                onTriggered: pageState.menuAction(modelData.kind)
            }
        }
    }

    RuleFileDialogs {
        id: fileDialogs
        files: page.ruleFiles
        logos: page.logos
        exportRules: url => pageState.exportTo(url)
    }

    // The confirmation every delete passes; any way of closing it but "Delete" deletes nothing.
    Popup {
        id: confirmation
        objectName: "deleteConfirmation"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 20
        visible: pageState.confirmingDelete
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        width: Math.min(360, parent ? parent.width - 40 : 360)
        onClosed: pageState.cancelDelete()
        background: GlassSurface { radius: 14 }
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.45) }
        contentItem: Column {
            spacing: 12
            Text {
                width: confirmation.availableWidth
                text: pageState.deleteTitle
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textPrimary
                font: AppFont.font(14, 600)
            }
            Text {
                width: confirmation.availableWidth
                text: pageState.deleteMessage
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textSecondary
                font: AppFont.font(12)
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                ActionButton {
                    text: qsTr("Delete")
                    primary: false
                    destructive: true
                    onClicked: pageState.confirmDelete()
                }
                ActionButton {
                    text: qsTr("Cancel")
                    primary: false
                    onClicked: pageState.cancelDelete()
                }
            }
        }
    }

    // The editor, over the page while a rule is being made or changed. It is made with its editor
    // given, so none of its bindings ever reads a missing one.
    Popup {
        id: editorSheet
        objectName: "ruleEditor"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        width: 520
        height: Math.min(640, parent ? parent.height : 640)
        visible: pageState.editor !== null
        closePolicy: Popup.NoAutoClose
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.5) }
        background: Item {}
        contentItem: Loader {
            id: editorForm
            focus: true
            clip: true
        }
    }
    Connections {
        target: pageState
        function onEditorChanged() {
            if (pageState.editor)
                editorForm.setSource(Qt.resolvedUrl("RuleEditorForm.qml"), {editor: pageState.editor, logos: page.logos})
            else
                editorForm.source = ""
        }
    }
}
