#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "geo/Ortho.h"
#include "globe/CountryTally.h"

namespace tolva {
class Locale;
}

namespace sentora {

class GlobeCanvas;
struct GlobeRenderer;

// Labelled pins over the countries that deserve attention now: every country with an upload
// surge and the focused one. Labels that would overlap are lifted, each with a leader line down
// to its pin.
namespace CountryMarkers {

inline constexpr double visibleDepth = 0.15;  // nearer the rim a country has no marker
inline constexpr double labelHeight = 30;
inline constexpr double labelRise = 30;  // the label's centre above its pin
inline constexpr double collisionMargin = 3;
inline constexpr double liftStep = 36;
inline constexpr double maxLift = 200;  // no more lifting from here on

struct Placed {
    CountryTally tally;
    QPointF point;       // the country on screen
    double lift = 0;     // points the label is raised above its normal place
    double opacity = 1;  // fading near the rim
    QString figure;      // "↑ 2.5 MB/s" for a surge, else the compact request count

    friend bool operator==(const Placed&, const Placed&) = default;
};

// The tallies with a surge or of the focused country, in the tallies' order.
std::vector<CountryTally> candidates(std::span<const CountryTally> tallies, const std::optional<std::string>& focused);
// The figure a marker shows.
QString figure(const CountryTally& tally, const tolva::Locale& locale);
// The markers on this frame's globe, surging ones first then nearest the middle, each label
// lifted in steps of 36 points until it clears those placed before it.
std::vector<Placed> place(std::span<const CountryTally> candidates, const tolva::Ortho& ortho,
                          const tolva::Locale& locale);
// Draws a marker at the frame's time; `flag` may be null.
void draw(GlobeCanvas& canvas, const GlobeRenderer& frame, const Placed& marker, const QImage& flag);

}  // namespace CountryMarkers

}  // namespace sentora
