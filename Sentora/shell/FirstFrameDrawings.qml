import QtQuick

// One of each kind of drawing the main window's first frame holds, for FirstFrameWarmup to draw
// before the window does: the same shaders drawn with the same states, so that the window finds
// them compiled. A kind is its shader and what it samples, not its size or colour: one text
// stands for all the window's texts, one rounded rectangle for all smoothed shapes. Each kind is
// drawn twice, as the window draws it: unclipped, and clipped to a rectangle as its pages and
// lists are (a clipped drawing is a pipeline of its own, with a program of its own). The kit's
// own pictures are added by FirstFrameWarmup.
Item {
    width: 64
    height: 64

    component Drawings: Item {
        width: 64
        height: 64

        Text {
            text: "You're protected"
            color: "#b0a8c0"
            font.pixelSize: 13
        }
        Rectangle {
            width: 24
            height: 12
            radius: 4
            color: "#30ffffff"
            border.color: "#8b5cf6"
            antialiasing: true
        }
        Rectangle {
            width: 24
            height: 12
            color: "#40ffffff"
        }
        // A small picture goes into the shared atlas texture.
        Image {
            source: "qrc:/qt/qml/Sentora/Resources/sentora.svg"
            sourceSize: Qt.size(24, 24)
        }
    }

    Drawings {
        objectName: "unclipped"
    }
    Drawings {
        objectName: "clipped"
        clip: true
    }
}
