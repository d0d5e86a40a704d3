import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.Parental
import Sentora.Rules

// Single pages blocked while the rest of the site stays open: a pasted address, the list with a
// button to unblock each page, and where the list is enforced.
GlassCard {
    id: card

    required property BlockedPagesService pages
    required property ShieldService shields
    required property RuleStore rules

    BlockedPagesCardState {
        id: view
        pages: card.pages
        shields: card.shields
        rules: card.rules
    }

    function submit() { submitText(field.text) }
    function submitText(text) {
        field.text = text
        if (view.submit(text)) field.text = ""
    }
    function tintOf(name) {
        return name === "good" ? Theme.success : name === "warning" ? Theme.warning : Theme.textTertiary
    }

    icon: "link.badge.plus"
    palette: IconPalettes.fuchsia
    title: qsTr("Blocked pages")
    subtitle: qsTr("Block one page or channel, and keep the rest of the site. Example: %1 blocks that channel and all its videos; YouTube stays open.").arg("youtube.com/@ExampleChannel")
    Component.onCompleted: view.refreshBrowser()

    Rectangle {
        width: parent.width
        height: callout.implicitHeight + 20
        radius: 10
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: 0.75
        border.color: Qt.rgba(1, 1, 1, 0.10)
        Row {
            id: callout
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 10
            Symbol { symbol: "info.circle"; pointSize: 12; color: Theme.accentPale; Accessible.ignored: true }
            Text {
                width: parent.width - 24
                text: qsTr("Blocked pages apply in the browser that has Vigila's extension. For other browsers, turn on Only the chosen browser. A new block takes up to a minute to apply.")
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                font: AppFont.font(12)
            }
        }
    }

    Row {
        width: parent.width
        spacing: 10
        SettingsField {
            id: field
            objectName: "pageField"
            width: parent.width - blockButton.width - parent.spacing
            symbol: "link"
            prompt: qsTr("Paste a page address, e.g. %1").arg("youtube.com/@ExampleChannel")
            onSubmitted: card.submit()
        }
        ActionButton {
            id: blockButton
            compact: true
            text: qsTr("Block Page")
            enabled: field.text.trim() !== ""
            anchors.verticalCenter: parent.verticalCenter
            onClicked: card.submit()
        }
    }

    Text {
        visible: view.note !== ""
        width: parent.width
        text: view.note
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.warning
        font: AppFont.font(12)
    }

    Column {
        visible: view.keys.length > 0
        width: parent.width
        Repeater {
            model: view.keys
            Item {
                id: pageRow
                required property string modelData
                width: parent.width
                height: 32
                Symbol {
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "nosign"
                    pointSize: 13
                    color: Theme.danger
                    Accessible.ignored: true
                }
                TextEdit {
                    x: 28
                    width: parent.width - 28 - unblock.width - 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: pageRow.modelData
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    color: Theme.textPrimary
                    font.family: "monospace"
                    font.pixelSize: AppFont.font(14).pixelSize
                }
                AbstractButton {
                    id: unblock
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22
                    height: 22
                    Accessible.name: qsTr("Unblock %1").arg(pageRow.modelData)
                    contentItem: Symbol { symbol: "xmark.circle.fill"; pointSize: 13; color: Theme.textTertiary }
                    onClicked: view.unblock(pageRow.modelData)
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Unblock this page")
                }
            }
        }
    }
    Text {
        visible: view.keys.length === 0
        text: qsTr("No pages blocked yet.")
        color: Theme.textTertiary
        font: AppFont.font(12)
    }

    Rectangle { width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.10) }

    component StateRow: Row {
        id: stateRow
        property var state: ({})
        property Item action: null
        width: parent ? parent.width : 0
        spacing: 8
        Symbol {
            symbol: stateRow.state.symbol || ""
            pointSize: 12
            color: card.tintOf(stateRow.state.tint)
            Accessible.ignored: true
        }
        Text {
            width: stateRow.width - 26
            text: stateRow.state.text || ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textSecondary
            font: AppFont.font(12)
        }
    }

    StateRow { objectName: "everyAppRow"; state: view.everyAppRow }
    StateRow { objectName: "browserRow"; state: view.browserRow }
    ActionButton {
        visible: view.browserRow.button !== ""
        x: 26
        primary: false
        compact: true
        text: view.browserRow.button
        onClicked: view.openBrowserExtensions()
    }
    StateRow {
        objectName: "otherBrowsersRow"
        visible: view.otherBrowsersShown
        state: ({"symbol": "exclamationmark.triangle.fill", "tint": "warning",
                 "text": qsTr("Other browsers: Chrome, Chromium, Brave and Edge can still open these pages: they don't ask Vigila's extension. Turn on Only the chosen browser to keep them offline.")})
    }
    ActionButton {
        visible: view.otherBrowsersShown
        x: 26
        primary: false
        compact: true
        text: qsTr("Turn On Only the Chosen Browser")
        enabled: view.firewallOn
        onClicked: view.turnOnChosenBrowserOnly()
    }
}
