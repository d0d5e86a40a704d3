/*
 * Adds up the live byte rates by country, turns them into ring slices and writes the caption and
 * the pointer's label for them. The slices are computed first and reach the drawing functions as
 * the frame's ring. A hover holds a country code and a point, not a slice, so its figures are
 * looked up again in the ring at hand. The slice for the rest carries an empty code, which keeps
 * it from being hovered.
 */
#include "globe/CountryRing.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "connections/HostSummary.h"
#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "globe/GlobeCanvas.h"
#include "globe/GlobePlate.h"
#include "locale/LocaleFormat.h"
#include "locale/LocaleNames.h"

namespace sentora::CountryRing {
namespace {

// Converting a double outside the integer's range is undefined, so both ends are clamped first.
// The largest 64-bit signed value rounds up to 2^63 as a double, hence the test with >=. Negative
// rates become 0 and fractions are cut off.
std::uint64_t wholeBytes(double bytes) {
    constexpr auto largest = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    return bytes >= largest ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                            : static_cast<std::uint64_t>(std::max(bytes, 0.0));
}

QString rateText(double bytesPerSecond) {
    return QString::fromStdString(tolva::transferRateText(wholeBytes(bytesPerSecond)));
}

// The result points into `ring` and is valid only as long as the ring's storage is; null when no
// slice has the code.
const GlobeRenderer::RingSlice* sliceOf(std::span<const GlobeRenderer::RingSlice> ring, const std::string& code) {
    const auto found = std::find_if(ring.begin(), ring.end(), [&](const auto& slice) { return slice.code == code; });
    return found == ring.end() ? nullptr : &*found;
}

}  // namespace

std::vector<GlobeRenderer::RingSlice> slices(std::span<const LiveHost> live, const CountrySurges& surges) {
    // The keys are views of the hosts' own country codes, so the hosts must stay unchanged during
    // the call. Only the slices kept copy the code.
    std::unordered_map<std::string_view, double> byCountry;
    double total = 0;
    for (const LiveHost& entry : live) {
        // Skipped before anything is added, so hosts without a country do not lower the shares of
        // the others.
        if (entry.host == nullptr || !entry.host->geo || !entry.host->geo->country) continue;
        const double bytes = entry.rate.in + entry.rate.out;
        byCountry[*entry.host->geo->country] += bytes;
        total += bytes;
    }
    // Besides hiding a faint ring, this keeps the division by `total` below away from zero.
    if (total < minimumTotal) return {};
    std::vector<std::pair<std::string_view, double>> sorted(byCountry.begin(), byCountry.end());
    // Equal rates are ordered by code, so the ring never flickers between them.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::vector<GlobeRenderer::RingSlice> ring;
    double remainder = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const auto& [code, bytes] = sorted[i];
        const double share = bytes / total;
        // The rates are sorted downwards, so once one country fails this test all after it fail
        // too. With rates of 60000, 38500 and 1500 the third has 1.5 %, under the 2 % minimum, and
        // goes to the rest.
        if (i >= maxCountries || share < minimumShare) {
            remainder += bytes;
            continue;
        }
        const std::string country(code);
        const bool surging = surges.find(country) != surges.end();
        // The colour follows the rank, not the country: a country that moves from second to first
        // place changes colour. A surge overrides it.
        ring.push_back({country, share, bytes, surging ? GlobePalette::surge : GlobePalette::ring[i % 6]});
    }
    // Added last, and only when something was left over, so there is no empty slice.
    if (remainder > 0) ring.push_back({"", remainder / total, remainder, GlobePalette::otherSlice});
    return GlobeRenderer::layoutRing(std::move(ring));
}

std::optional<Hover> hover(const GlobeRenderer& frame, std::optional<QPointF> point) {
    if (!point) return std::nullopt;
    const auto slice = frame.ringSlice(*point);
    // The slice for the rest stands for no single country and gives no hover, just like a point
    // off the ring.
    if (!slice || slice->code.empty()) return std::nullopt;
    return Hover{slice->code, *point};
}

std::optional<QString> caption(std::span<const GlobeRenderer::RingSlice> ring) {
    if (ring.empty()) return std::nullopt;
    double total = 0;
    for (const auto& slice : ring) total += slice.bytesPerSecond;
    // The sum includes the slice for the rest, so the caption gives the rate of all destinations
    // counted in the ring. The "/s" comes from the format, which is why a plain size is passed.
    return QString::fromStdString(tolva::localizedFormat("LIVE · %@/s", {tolva::fileSizeText(wholeBytes(total))}));
}

std::optional<QString> hoverFigures(std::span<const GlobeRenderer::RingSlice> ring, const Hover& hover,
                                    const tolva::Locale& locale) {
    const auto* slice = sliceOf(ring, hover.code);
    if (slice == nullptr) return std::nullopt;
    return QString::fromStdString(tolva::LocaleFormat::percent(slice->share, locale)) + QStringLiteral(" · ") +
           rateText(slice->bytesPerSecond);
}

void drawCaption(GlobeCanvas& canvas, const GlobeRenderer& frame) {
    const auto text = caption(frame.ring);
    if (!text) return;
    canvas.beginLayer(GlobeLayer::ringCaption);
    QFont font = frame.font(10, 700);
    // Set before measuring, so that the capsule's width allows for the spacing.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    const QSizeF size = canvas.measureText(*text, font);
    // The centre lies 42 points above the globe's upper edge; y grows downwards.
    const QPointF centre(frame.ortho.center.x, frame.ortho.center.y - frame.ortho.radius - 42);
    const QRectF capsule(centre.x() - size.width() / 2 - 8, centre.y() - size.height() / 2 - 3, size.width() + 16,
                         size.height() + 6);
    QPainterPath path;
    // A corner radius of half the height gives fully round ends.
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    canvas.fill(path, QColor::fromRgbF(0, 0, 0, 0.55f));
    canvas.drawText(centre, *text, font, QColor::fromRgbF(1, 1, 1, 0.65f));
}

void drawHoverLabel(GlobeCanvas& canvas, const GlobeRenderer& frame, const Hover& hover, const QImage& flag,
                    const tolva::Locale& locale) {
    const auto* slice = sliceOf(frame.ring, hover.code);
    const auto figures = hoverFigures(frame.ring, hover, locale);
    // The country may have left the ring since the hover was made; then no label is drawn.
    if (slice == nullptr || !figures) return;
    canvas.beginLayer(GlobeLayer::ringLabel);
    const QString name = QString::fromStdString(tolva::LocaleNames::region(hover.code, locale).value_or(hover.code));
    const QFont nameFont = frame.font(12, 600);
    const QFont figureFont = frame.font(12, 500);
    const QSizeF nameSize = canvas.measureText(name, nameFont);
    const QSizeF figureSize = canvas.measureText(*figures, figureFont);
    const double flagWidth = flag.isNull() ? 0 : 11.0 * 4 / 3;
    const double spacing = 7;
    // The dot is 8 high and the flag 11, so a row is at least 11 high even without a flag.
    const double rowHeight = std::max({8.0, 11.0, nameSize.height(), figureSize.height()});
    // Must add up the same items and gaps that `x` steps over below. Without a flag that is 22
    // points plus both texts; with one, about 43.7 plus the texts.
    const double rowWidth =
        8 + spacing + (flag.isNull() ? 0 : flagWidth + spacing) + nameSize.width() + spacing + figureSize.width();
    // Offset to the right of and below the pointer, so the label does not start under it.
    const QRectF plate(hover.point.x() + 14, hover.point.y() + 12, rowWidth + 20, rowHeight + 12);
    GlobePlate::draw(canvas, plate, 9, faded(slice->color, 0.6));
    double x = plate.left() + 10;
    const double midY = plate.center().y();
    QPainterPath dot;
    dot.addEllipse(QPointF(x + 4, midY), 4, 4);
    canvas.fill(dot, slice->color);
    // From here `x` is the left edge of the next item: past the dot and its gap, then past the
    // flag if there is one.
    x += 8 + spacing;
    if (!flag.isNull()) {
        canvas.drawImage(QRectF(x, midY - 5.5, flagWidth, 11), flag);
        x += flagWidth + spacing;
    }
    canvas.drawText(QPointF(x + nameSize.width() / 2, midY), name, nameFont, Qt::white);
    x += nameSize.width() + spacing;
    canvas.drawText(QPointF(x + figureSize.width() / 2, midY), *figures, figureFont, QColor::fromRgbF(1, 1, 1, 0.65f));
}

}  // namespace sentora::CountryRing
