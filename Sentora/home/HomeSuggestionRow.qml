import QtQuick
import Sentora.Home
import Sentora.Kit

// Up to three destinations waiting for a rule, each with its reason and one-tap action; or, with
// none waiting, three cards that point to Activity, Rules and the world map.
Row {
    id: row

    required property HomeState state

    spacing: 14

    // By count: a new list of cards gives the cards there their new texts rather than making
    // them anew (under traffic the list changes every second).
    Repeater {
        model: row.state.suggestions.length
        delegate: FeatureCard {
            overBackdrop: true
            required property int index
            readonly property var modelData: row.state.suggestions[index] || ({})
            width: (row.width - 2 * row.spacing) / 3
            symbol: modelData.symbol
            title: modelData.title
            text: modelData.text
            tag: modelData.tag
            tint: modelData.danger ? Theme.danger : Theme.accentSoft
            action: () => row.state.applySuggestion(index)
        }
    }
}
