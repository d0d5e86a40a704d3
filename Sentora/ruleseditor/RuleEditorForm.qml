import QtQuick
import QtQuick.Controls
import Sentora.Kit
import Sentora.MainWindow
import Sentora.Logos
import Sentora.RulesEditor

// The rule editor: the rule as a sentence that follows every change, four questions (allow or
// block, which app, which destination, how long), the advanced fields behind a disclosure, the
// reason of a refused save, and Cancel and Add rule / Save (Escape and Return). It checks
// nothing itself: the editor's state does when it commits.
Item {
    id: form

    required property RuleEditSheetState editor
    property LogoStore logos
    // Open only while the user keeps it open; closed whenever the form is made.
    property bool advanced: false

    // Opens the advanced fields and brings them into view, once they are laid out.
    function showAdvanced() {
        advanced = true
        scroll.followEnd = true
        scroll.toEnd()
    }

    width: 520
    height: 640
    focus: true
    Keys.onReturnPressed: form.editor.commit()
    Keys.onEnterPressed: form.editor.commit()
    Keys.onEscapePressed: form.editor.cancel()

    ModePanelBackground {}

    Flickable {
        id: scroll
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttonBar.top
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        interactive: !KitEnvironment.snapshotMode
        property bool followEnd: false
        function toEnd() { contentY = Math.max(0, contentHeight - height) }
        onContentHeightChanged: if (followEnd) toEnd()
        ScrollBar.vertical: ScrollBar { policy: KitEnvironment.snapshotMode ? ScrollBar.AlwaysOff : ScrollBar.AsNeeded }

        Column {
            id: content
            x: 24
            y: 24
            width: scroll.width - 48
            spacing: 14

            Column {
                width: parent.width
                spacing: 6
                bottomPadding: 2
                Text {
                    text: form.editor.title
                    color: "white"
                    font: AppFont.font(22, 600)
                }
                Text {
                    width: parent.width
                    text: form.editor.preview
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.accentPale
                    font: AppFont.font(14, 400)
                    Accessible.name: qsTr("This rule will: %1").arg(form.editor.preview)
                }
            }

            SheetSectionCard {
                width: parent.width
                title: qsTr("Allow or block?")
                Row {
                    width: parent.width
                    spacing: 10
                    GlowChoiceTile {
                        width: (parent.width - parent.spacing) / 2
                        symbol: "checkmark.circle"
                        title: qsTr("Allow")
                        text: qsTr("Let it connect")
                        tint: Theme.success
                        selected: form.editor.action === "allow"
                        onChosen: form.editor.setAction("allow")
                    }
                    GlowChoiceTile {
                        width: (parent.width - parent.spacing) / 2
                        symbol: "hand.raised"
                        title: qsTr("Block")
                        text: qsTr("Stop the connection")
                        tint: Theme.danger
                        selected: form.editor.action === "deny"
                        onChosen: form.editor.setAction("deny")
                    }
                }
            }

            SheetSectionCard {
                width: parent.width
                title: qsTr("Which app?")
                sentence: qsTr("Pick one app, or apply the rule to every app on this computer.")
                Row {
                    spacing: 10
                    Item {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        LogoImage {
                            id: badge
                            anchors.fill: parent
                            store: form.logos
                            appPath: form.editor.appPath
                            visible: form.editor.appPath !== "" && available
                        }
                        Symbol {
                            anchors.centerIn: parent
                            visible: !badge.visible
                            symbol: "square.grid.2x2"
                            pointSize: 16
                            color: Qt.rgba(1, 1, 1, 0.55)
                        }
                    }
                    SettingsPicker {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(280, implicitWidth)
                        label: qsTr("App")
                        titles: [qsTr("Any app")].concat(form.editor.apps.map(app => app.name))
                        current: form.editor.appIndex
                        onChosen: entry => form.editor.chooseApp(entry)
                    }
                }
            }

            SheetSectionCard {
                width: parent.width
                title: qsTr("Which website or server?")
                sentence: form.editor.kindSentence
                Column {
                    width: parent.width
                    spacing: 10
                    SettingsPicker {
                        width: Math.min(280, implicitWidth)
                        label: qsTr("Where")
                        titles: form.editor.kinds.map(kind => kind.label)
                        current: form.editor.kindIndex
                        onChosen: entry => form.editor.chooseKind(entry)
                    }
                    FormTextField {
                        visible: form.editor.showsValue
                        width: Math.min(360, parent.width)
                        text: form.editor.value
                        placeholder: form.editor.placeholder
                        onEdited: value => form.editor.setDestinationText(value)
                        onSubmitted: form.editor.commit()
                    }
                }
            }

            SheetSectionCard {
                width: parent.width
                title: qsTr("How long?")
                PillPicker {
                    selection: form.editor.lifetimeIndex
                    options: form.editor.lifetimes.map((title, index) => ({value: index, title: title}))
                    onPicked: value => form.editor.chooseLifetime(value)
                }
            }

            Item {
                width: parent.width
                implicitHeight: disclosure.implicitHeight + 32
                height: implicitHeight
                GlassSurface {
                    anchors.fill: parent
                    radius: 16
                }
                Column {
                    id: disclosure
                    x: 16
                    y: 16
                    width: parent.width - 32
                    Item {
                        width: parent.width
                        height: advancedLabel.implicitHeight
                        Accessible.role: Accessible.Button
                        Accessible.name: qsTr("Advanced")
                        Accessible.onPressAction: form.advanced = !form.advanced
                        Column {
                            id: advancedLabel
                            width: parent.width - 24
                            spacing: 2
                            Text {
                                text: qsTr("Advanced")
                                color: "white"
                                font: AppFont.font(14, 500)
                            }
                            Text {
                                width: parent.width
                                text: qsTr("Direction, protocol, port, profile, group and priority. Most rules don't need these.")
                                wrapMode: Text.Wrap
                                color: Qt.rgba(1, 1, 1, 0.55)
                                font: AppFont.font(12, 400)
                            }
                        }
                        Symbol {
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            symbol: "chevron.down"
                            pointSize: 11
                            color: Theme.accentSoft
                            rotation: form.advanced ? 180 : 0
                        }
                        TapHandler { onTapped: form.advanced = !form.advanced }
                    }
                    AdvancedRuleFields {
                        visible: form.advanced
                        width: parent.width
                        topPadding: 12
                        editor: form.editor
                    }
                }
            }

            Row {
                visible: form.editor.error !== ""
                width: parent.width
                spacing: 6
                Symbol {
                    id: warningSymbol
                    symbol: "exclamationmark.triangle.fill"
                    pointSize: 12
                    color: Theme.warning
                }
                Text {
                    width: parent.width - warningSymbol.width - parent.spacing
                    text: form.editor.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.warning
                    font: AppFont.font(12, 400)
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: buttonBar.top
        width: parent.width
        height: 1
        color: Theme.hairline
    }
    Item {
        id: buttonBar
        anchors.bottom: parent.bottom
        width: parent.width
        height: buttons.implicitHeight + 28
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
            ActionButton {
                primary: false
                text: qsTr("Cancel")
                onClicked: form.editor.cancel()
            }
            ActionButton {
                primary: true
                text: form.editor.commitTitle
                onClicked: form.editor.commit()
            }
        }
    }
}
