#pragma once

#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "globe/CountryMarkers.h"
#include "globe/CountryRing.h"
#include "locale/Locale.h"

namespace sentora {

class GlobeCache;
class GlobeCanvas;
struct GlobeRenderer;

// What is drawn over a globe frame: the ring's caption, the country markers and the label of the
// ring slice under the pointer.
struct GlobeOverlays {
    std::vector<CountryMarkers::Placed> markers;
    std::optional<CountryRing::Hover> hover;
    // A country's flag, or a null image.
    std::function<QImage(const std::string& code)> flags;
    tolva::Locale locale{"en"};

    QImage flag(const std::string& code) const { return flags ? flags(code) : QImage(); }
    // The frame, then its overlays.
    void draw(GlobeCanvas& canvas, const GlobeRenderer& frame, GlobeCache& cache) const;
};

}  // namespace sentora
