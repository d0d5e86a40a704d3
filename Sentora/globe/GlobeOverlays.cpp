/*
 * Draws the globe first, then the caption, the markers and the hover label, so that each lies over
 * what came before it.
 */
#include "globe/GlobeOverlays.h"

#include "globe/GlobeCanvas.h"
#include "globe/GlobeRenderer.h"

namespace sentora {

void GlobeOverlays::draw(GlobeCanvas& canvas, const GlobeRenderer& frame, GlobeCache& cache) const {
    frame.draw(canvas, cache);
    CountryRing::drawCaption(canvas, frame);
    for (const auto& marker : markers) CountryMarkers::draw(canvas, frame, marker, flag(marker.tally.code));
    if (hover) CountryRing::drawHoverLabel(canvas, frame, *hover, flag(hover->code), locale);
}

}  // namespace sentora
