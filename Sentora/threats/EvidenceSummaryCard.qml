import QtQuick
import Sentora.Assistant
import Sentora.Kit
import Sentora.Threats

// The assistant's explanation of the sheet's evidence, from the listed facts only.
GlassCard {
    id: card

    required property InvestigationSheetState sheet

    icon: "sparkles"
    palette: IconPalettes.purple
    title: qsTr("AI summary")
    subtitle: card.sheet.summary === "" ? qsTr("The on-device AI can explain this evidence in three plain sentences.") : ""
    padding: 24

    Column {
        width: parent.width
        spacing: 12
        Column {
            visible: card.sheet.summary !== ""
            width: parent.width
            spacing: 8
            TextEdit {
                width: parent.width
                readOnly: true
                selectByMouse: true
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                text: card.sheet.summary
                color: Theme.textPrimary
                font: AppFont.font(14, 400)
            }
            Column {
                width: parent.width
                spacing: 4
                Text {
                    width: parent.width
                    text: qsTr("Written by the on-device AI from these facts only. It can be wrong: check the sources.")
                    wrapMode: Text.Wrap
                    color: Theme.textTertiary
                    font: AppFont.font(12, 400)
                }
                Repeater {
                    model: card.sheet.summaryFacts
                    delegate: Text {
                        required property var modelData
                        width: parent.width
                        text: "\u00B7 " + modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: modelData.url !== "" ? "#C4B5FD" : Theme.textTertiary
                        font: AppFont.font(12, 400)
                        TapHandler {
                            enabled: parent.modelData.url !== ""
                            onTapped: Qt.openUrlExternally(parent.modelData.url)
                        }
                    }
                }
            }
        }
        Row {
            spacing: 12
            GlowButton {
                symbol: "sparkles"
                title: card.sheet.summaryButton
                enabled: !card.sheet.summarising
                onClicked: card.sheet.summarise()
            }
            ModeWaves {
                visible: opacity > 0
                opacity: card.sheet.summarising ? 1 : 0
                Behavior on opacity {
                    enabled: !KitEnvironment.snapshotMode && !KitEnvironment.reduceMotion
                    NumberAnimation { duration: 200 }
                }
                anchors.verticalCenter: parent.verticalCenter
                width: 180
                height: 34
                level: card.sheet.level
                killSwitch: card.sheet.killSwitch
                still: KitEnvironment.reduceMotion || KitEnvironment.snapshotMode
                Accessible.role: Accessible.Animation
                Accessible.name: qsTr("Vigila is thinking")
            }
        }
    }
}
