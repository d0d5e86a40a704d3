#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "connections/HostKey.h"
#include "connections/TrafficCounters.h"
#include "geo/Coord.h"
#include "geo/Ortho.h"
#include "globe/GlobeArc.h"
#include "globe/GlobeTheme.h"

namespace sentora {

class GlobeCache;
class GlobeCanvas;

// One frame of the globe, as a plain value rebuilt for every frame: the shaded sphere with its
// atmosphere, land as lit dots split into day and night, the rim, the ring of live traffic by
// country, an arc per connection with its markers and pins, and the home shield. It keeps nothing
// between frames; what is costly to rebuild lives in the view's `GlobeCache`.
struct GlobeRenderer {
    // One slice of the ring of live traffic by country. Angles are degrees clockwise from 12
    // o'clock.
    struct RingSlice {
        std::string code;  // empty for the remainder
        double share = 0;  // of the ring, 0 to 1
        double bytesPerSecond = 0;
        QColor color;
        double start = 0;
        double end = 0;

        friend bool operator==(const RingSlice&, const RingSlice&) = default;
    };
    // Received and sent bytes a second of a connection, when it has a live rate.
    using LiveRates = std::function<std::optional<LiveRate>(const HostKey&)>;
    // The application's font of a size in points, a weight (100 to 900) and a design
    // ("default", "rounded").
    using Fonts = std::function<QFont(double points, int weight, const QString& design)>;
    // A symbol's glyph in a colour, drawn into a square of the side asked for in pixels.
    using Symbols = std::function<QImage(std::string_view symbol, const QColor& colour, int pixels)>;

    // Distance of the ring from the globe's rim, and how near a point must come to hit it.
    static constexpr double ringGap = 26;
    static constexpr double ringHitTolerance = 12;
    static constexpr double ringSliceGap = 1.25;  // degrees on each side of a slice
    static constexpr std::size_t pinLimit = 40;

    tolva::Ortho ortho;
    std::vector<GlobeArc> arcs;  // in drawing order
    tolva::Coord origin;         // home, degrees
    std::optional<HostKey> selected;
    double time = 0;  // seconds since 2001-01-01 UTC: the animations' clock
    bool reduceMotion = false;
    GlobeTheme theme = GlobeTheme::of(tolva::SecurityLevel::home);
    LiveRates liveRates;
    std::optional<tolva::Coord> sun;  // the subsolar point, degrees
    std::vector<RingSlice> ring;      // laid out by `layoutRing`
    // Arcs of other countries fade and this country's slice stands out.
    std::optional<std::string> highlightCountry;
    Fonts fonts;
    Symbols symbols;
    double devicePixelRatio = 1;

    void draw(GlobeCanvas& canvas, GlobeCache& cache) const;
    // The ring slice under a point, or none.
    std::optional<RingSlice> ringSlice(QPointF point) const;
    // The connection under a point: a destination or its pin within `tolerance`, else the arc
    // passing nearest within 6 points.
    std::optional<HostKey> hostKey(QPointF point, double tolerance) const;
    // The slices with their angles set, in the same order.
    static std::vector<RingSlice> layoutRing(std::vector<RingSlice> slices);
    // Pins are placed in this order: the selected arc, arcs of recording apps, more bytes.
    bool pinOrder(const GlobeArc& a, const GlobeArc& b) const;
    // The brightness bucket (0 darkest to 7) of a land dot lit at `brightness` (0 to 1).
    static std::size_t landBucket(double brightness);
    // The night begins just beyond the terminator. Degrees.
    static bool isNight(double lat, double lon, tolva::Coord sun);

    // The frame's steps, in drawing order.
    void drawLand(GlobeCanvas& canvas, GlobeCache& cache) const;
    void drawRing(GlobeCanvas& canvas) const;
    void drawHome(GlobeCanvas& canvas, QPointF point) const;
    void drawArc(GlobeCanvas& canvas, const GlobeArc& arc) const;
    void drawEndMarker(GlobeCanvas& canvas, const GlobeArc& arc) const;
    void drawPins(GlobeCanvas& canvas) const;
    void drawMoon(GlobeCanvas& canvas, QPointF point) const;
    void drawCaptureBadge(GlobeCanvas& canvas, const GlobeArc& arc) const;

    // Received plus sent bytes a second of a connection; 0 without a live rate.
    LiveRate rateOf(const HostKey& key) const;
    QFont font(double points, int weight, const QString& design = {}) const;
    // The colour an arc is drawn in: its own while allowed, else the blocked colours.
    static QColor styleColor(const GlobeArc& arc);
};

}  // namespace sentora
