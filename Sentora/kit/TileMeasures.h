#pragma once

#include <algorithm>

namespace sentora {

// The measures of an app-icon tile of a given edge: a tile of 40 points or more is large and
// takes a deeper rim, a brighter highlight, a gloss and a light edge over its glyph.
struct TileMeasures {
    static constexpr double largeFrom = 40;
    static constexpr double thinnestRimLine = 0.75;

    double size;

    bool large() const { return size >= largeFrom; }
    // The rim's depth below the face, as a fraction of the edge.
    double rimDepth() const { return large() ? 0.045 : 0.035; }
    double highlightOpacity() const { return large() ? 0.28 : 0.2; }
    double lowerShadeOpacity() const { return large() ? 0.22 : 0.15; }
    bool gloss() const { return large(); }
    double glyphTopLightOpacity() const { return large() ? 0.25 : 0; }
    double rimLineWidth() const { return std::max(0.018 * size, thinnestRimLine); }
    double cornerRadius() const { return 0.28 * size; }
    // The view: the tile and, below it, the room the rim takes.
    double viewHeight() const { return size * (1 + rimDepth()); }
};

}  // namespace sentora
