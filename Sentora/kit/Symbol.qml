import QtQuick

// A symbol's glyph, as a font of `pointSize` would set it, filled top to bottom from `color` to
// `bottomColor`. An unknown name draws nothing in the same room.
Image {
    id: glyph

    property string symbol
    property real pointSize: 13
    property color color: "white"
    property color bottomColor: color

    readonly property int box: Math.max(1, Math.round(pointSize * 1.2))

    width: box
    height: box
    sourceSize: Qt.size(box, box)
    source: symbol === "" ? "" : "image://symbol/" + symbol + "?top=" + encodeURIComponent(String(color))
                                 + "&bottom=" + encodeURIComponent(String(bottomColor))
    smooth: true
    Accessible.ignored: true
}
