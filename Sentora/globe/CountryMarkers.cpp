/*
 * Picks the countries worth a marker, finds room for their labels and paints them. Data runs one
 * way: the chosen tallies are projected and given a point, a lift, an opacity and a text, and
 * drawing takes these as they are. Nothing is kept between calls, so placement depends only on the
 * tallies, the projection and the locale. Placement and drawing share `labelRise`, which keeps the
 * reserved box and the painted plate on the same centre.
 */
#include "globe/CountryMarkers.h"

#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/ByteCount.h"
#include "foundation/Unicode.h"
#include "globe/GlobeCanvas.h"
#include "globe/GlobePlate.h"
#include "globe/GlobeRenderer.h"
#include "locale/LocaleFormat.h"

namespace sentora::CountryMarkers {
namespace {

// Tallies hold degrees while the projection is given radians.
constexpr double degrees = std::numbers::pi / 180;
const QColor focusColour{167, 139, 250};

QPainterPath circle(QPointF centre, double radius) {
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// The placement's estimate of a label's width, not its measured one.
double estimatedWidth(const CountryTally& tally, const QString& figureText) {
    // Placement has no canvas to measure with, so it reckons by character count. A name of 6
    // characters with a figure of 4 gives 45.6 + 44 + 28.8 = 118.4 points.
    return 7.6 * static_cast<double>(tolva::unicode::characterCount(tally.name)) + 44 +
           7.2 * static_cast<double>(tolva::unicode::characterCount(figureText.toStdString()));
}

}  // namespace

std::vector<CountryTally> candidates(std::span<const CountryTally> tallies, const std::optional<std::string>& focused) {
    std::vector<CountryTally> chosen;
    for (const CountryTally& tally : tallies) {
        // An empty `focused` equals no code, so without a focus only the surging countries pass.
        if (tally.surge || tally.code == focused) chosen.push_back(tally);
    }
    return chosen;
}

QString figure(const CountryTally& tally, const tolva::Locale& locale) {
    if (tally.surge)
        return QStringLiteral("↑ ") + QString::fromStdString(tolva::transferRateText(tally.surge->perSecond()));
    return QString::fromStdString(tolva::LocaleFormat::compactInteger(tally.requests, locale));
}

std::vector<Placed> place(std::span<const CountryTally> candidates, const tolva::Ortho& ortho,
                          const tolva::Locale& locale) {
    // Points into `candidates` rather than copying while sorting; the tally is copied once, into
    // the result.
    struct Seen {
        const CountryTally* tally;
        QPointF point;
        double depth;
    };
    std::vector<Seen> seen;
    for (const CountryTally& tally : candidates) {
        const auto projected = ortho.project(tally.lat * degrees, tally.lon * degrees);
        // A country exactly at the limit is dropped too, so every marker placed has an opacity
        // above zero.
        if (projected.depth > visibleDepth)
            seen.push_back({&tally, {projected.point.x, projected.point.y}, projected.depth});
    }
    // The order decides who keeps the normal place, since a label already placed is not moved
    // again. The stable sort leaves equals in the order of the candidates.
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) {
        if (a.tally->surge.has_value() != b.tally->surge.has_value()) return a.tally->surge.has_value();
        return a.depth > b.depth;
    });
    std::vector<QRectF> labels;
    std::vector<Placed> placed;
    for (const Seen& item : seen) {
        const QString text = figure(*item.tally, locale);
        const double width = estimatedWidth(*item.tally, text);
        double lift = 0;
        QRectF label(item.point.x() - width / 2, item.point.y() - labelRise - lift - labelHeight / 2, width,
                     labelHeight);
        // Every new height is tested against all earlier labels, because clearing one may run into
        // another. The lift goes 0, 36, 72 and so on; 180 is still below `maxLift`, so the last
        // try is at 216, and there the label stays even if it overlaps. This bound is what ends
        // the loop.
        for (;;) {
            const bool overlaps = std::any_of(labels.begin(), labels.end(), [&](const QRectF& other) {
                return other.adjusted(-collisionMargin, -collisionMargin, collisionMargin, collisionMargin)
                    .intersects(label);
            });
            if (!overlaps || lift >= maxLift) break;
            lift += liftStep;
            label.moveTop(item.point.y() - labelRise - lift - labelHeight / 2);
        }
        labels.push_back(label);
        // Opacity grows with the depth past the limit: depth 0.25 gives 0.4, and from 0.4 on the
        // marker is opaque.
        placed.push_back({*item.tally, item.point, lift, std::min((item.depth - visibleDepth) * 4, 1.0), text});
    }
    return placed;
}

void draw(GlobeCanvas& canvas, const GlobeRenderer& frame, const Placed& marker, const QImage& flag) {
    const bool surging = marker.tally.surge.has_value();
    const QColor colour = surging ? GlobePalette::surge : focusColour;
    // Swings between 0 and 1 with the frame's time. With reduced motion it stays 0, which leaves a
    // still ring of radius 9.
    const double pulse = surging && !frame.reduceMotion ? 0.5 + 0.5 * std::sin(4 * frame.time) : 0;
    const QPointF p = marker.point;
    canvas.beginLayer(GlobeLayer::markers);
    CanvasState state(canvas);
    canvas.multiplyOpacity(marker.opacity);
    // The ring grows from radius 9 to 20 while it fades from 0.45 to nothing, so it vanishes at
    // its widest.
    if (surging) canvas.stroke(circle(p, (18 + 22 * pulse) / 2), QPen(faded(colour, (1 - pulse) * 0.45), 2));
    if (marker.lift > 0) {
        QPainterPath leader(p);
        // Ends 12 points below the label's centre, which lies `labelRise` + lift above the pin.
        // The plate is painted later and covers whatever part of the line reaches under it.
        leader.lineTo(p.x(), p.y() - marker.lift - 18);
        canvas.stroke(leader, QPen(faded(colour, 0.5), 1));
    }
    QRadialGradient glow(p, 14);
    // The glow keeps one strength out to radius 8, the edge of the inner disc, and fades to
    // nothing at 14.
    glow.setColorAt(8.0 / 14, faded(colour, 0.5));
    glow.setColorAt(1, faded(colour, 0));
    canvas.fill(circle(p, 14), glow);
    canvas.fill(circle(p, 8), faded(colour, 0.3));
    canvas.stroke(circle(p, 7), QPen(colour, 2));

    const QString name = QString::fromStdString(marker.tally.name);
    const QFont nameFont = frame.font(13, 600);
    const QFont figureFont = frame.font(12, surging ? 700 : 500);
    const QSizeF nameSize = canvas.measureText(name, nameFont);
    const QSizeF figureSize = canvas.measureText(marker.figure, figureFont);
    const double spacing = 7;
    // The flag is 11 high at 4:3, about 14.7 wide. Without a flag its gap goes as well, so the row
    // stays centred.
    const double flagWidth = flag.isNull() ? 0 : 11.0 * 4 / 3;
    const double rowWidth = (flag.isNull() ? 0 : flagWidth + spacing) + nameSize.width() + spacing + figureSize.width();
    const double rowHeight = std::max({11.0, nameSize.height(), figureSize.height()});
    const QPointF centre(p.x(), p.y() - labelRise - marker.lift);
    // Sized from the measured texts, unlike the box used for placement; only the centre is common
    // to both. The padding is 11 at each side and 6 above and below.
    const QRectF plate(centre.x() - rowWidth / 2 - 11, centre.y() - rowHeight / 2 - 6, rowWidth + 22, rowHeight + 12);
    GlobePlate::draw(canvas, plate, 10, surging ? faded(colour, 0.7) : QColor::fromRgbF(1, 1, 1, 0.16f), true);
    double x = plate.left() + 11;
    if (!flag.isNull()) {
        canvas.drawImage(QRectF(x, centre.y() - 5.5, flagWidth, 11), flag);
        x += flagWidth + spacing;
    }
    // Text is positioned by its centre, so half the width is added; `x` itself stays at the left
    // edge of the next item.
    canvas.drawText(QPointF(x + nameSize.width() / 2, centre.y()), name, nameFont, Qt::white);
    x += nameSize.width() + spacing;
    canvas.drawText(QPointF(x + figureSize.width() / 2, centre.y()), marker.figure, figureFont,
                    surging ? colour : QColor::fromRgbF(1, 1, 1, 0.65f));
}

}  // namespace sentora::CountryMarkers
