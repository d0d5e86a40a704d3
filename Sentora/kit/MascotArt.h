#pragma once

#include <QImage>
#include <QSize>
#include <string_view>

#include "kit/IconPalette.h"
#include "kit/MascotGlyph.h"

namespace sentora::MascotArt {

// How a mascot picture looks: the palette its head is painted in and the mood of its eyes and
// accent. The 3D figures and the flat pictures share it.
struct Look {
    IconPalette palette;
    MascotGlyph::Mood mood = MascotGlyph::Mood::protected_;
};

// The look of a mascot picture by its name; an unknown name looks like the plain mascot.
Look look(std::string_view picture);

// The flat picture: the tray's head, painted in its palette, centred in a square of `edge`
// pixels.
QImage picture(std::string_view name, int edge);

}  // namespace sentora::MascotArt
