/*
 * Queues shapes as plain data and replays them band by band onto a SoftRaster. The fill, stroke
 * and sprite calls append to the shape list, with dots and line pieces in side arrays that a shape
 * refers to by index, and add up the area touched. Either way of drawing cuts the clip into bands
 * and ends in the same finish, which draws what is left, joins the helper and empties the lists.
 * The two threads meet only in an atomic band counter and a count of bands drawn; the shape lists
 * must not change while they run.
 */
#include "globe/RasterBatch.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <system_error>
#include <thread>
#include <utility>

namespace sentora {
namespace {

// Rows a band holds: about 384 KiB of the image, with the scratch's coverage of them, keeps a
// band in a core's second-level cache.
int bandRows(qsizetype bytesPerLine) {
    constexpr qsizetype bandBytes = 384 * 1024;
    // A row of 7680 bytes gives 393216 / 7680 = 51 rows. Rows wider than 24576 bytes still get 16,
    // and the inner max keeps a zero width from dividing by zero.
    return static_cast<int>(std::clamp<qsizetype>(bandBytes / std::max<qsizetype>(bytesPerLine, 1), 16, 256));
}

// Below this many pixels in the shapes' boxes, starting a thread costs more than it saves.
constexpr double sharedArea = 100'000;

// Merges one lambda per shape kind into a single visitor. std::visit needs a match for every
// alternative, so a kind added to the variant does not compile until drawBand handles it.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

}  // namespace

void RasterBatch::add(double top, double bottom, std::variant<Disc, Discs, ShadedDisc, Circle, Picture, Line> what) {
    // Far off the image the clip decides; the rows stay well inside an int.
    constexpr double limit = 1 << 29;
    // Written as a negation so that NaN rows are dropped too, before the conversion to int.
    if (!(top <= bottom)) return;
    // Rounding outwards can only widen the range: 10.3 to 14.2 becomes rows 10 to 15, so no band
    // misses the shape.
    const int first = static_cast<int>(std::floor(std::clamp(top, -limit, limit)));
    const int last = static_cast<int>(std::ceil(std::clamp(bottom, -limit, limit)));
    shapes_.push_back({first, last, std::move(what)});
}

void RasterBatch::fillDisc(QPointF centre, double radius, QRgb colour) {
    // SoftRaster draws thinner discs at half a pixel's radius, and the extra pixel takes in the
    // soft rim. A radius of 0.2 reaches 1.5 and counts 9 pixels.
    const double reach = std::max(radius, 0.5) + 1;
    area_ += 4 * reach * reach;
    add(centre.y() - reach, centre.y() + reach, Disc{centre, radius, colour});
}

void RasterBatch::fillDiscs(std::span<const Dot> dots, QRgb colour) {
    if (dots.empty()) return;
    // An index, not a pointer: later shapes may make the vector reallocate.
    const std::size_t first = dots_.size();
    double top = INFINITY, bottom = -INFINITY;
    for (const Dot& dot : dots) {
        const double reach = std::max(dot.radius, 0.5) + 1;
        area_ += 4 * reach * reach;
        top = std::min(top, dot.centre.y() - reach);
        bottom = std::max(bottom, dot.centre.y() + reach);
    }
    dots_.insert(dots_.end(), dots.begin(), dots.end());
    add(top, bottom, Discs{first, dots.size(), colour});
}

void RasterBatch::fillDisc(QPointF centre, double radius, QRgb colour, const SoftRaster::Ramp& ramp) {
    const double reach = std::max(radius, 0.5) + 1;
    area_ += 4 * reach * reach;
    add(centre.y() - reach, centre.y() + reach, ShadedDisc{centre, radius, colour, ramp});
}

void RasterBatch::strokeCircle(QPointF centre, double radius, double width, QRgb colour) {
    const double reach = radius + std::max(width / 2, 0.5) + 1;
    // Only the ring is counted, not its box: radius 100 and width 2 give about 2513 pixels, where
    // the box holds over 40000.
    area_ += 2 * M_PI * radius * (width + 2);
    add(centre.y() - reach, centre.y() + reach, Circle{centre, radius, width, colour});
}

void RasterBatch::drawSprite(const SoftRaster::Sprite& sprite, double opacity) {
    if (sprite.isNull()) return;
    area_ += static_cast<double>(sprite.pixels().width()) * sprite.pixels().height();
    add(sprite.top(), sprite.bottom(), Picture{sprite, opacity});
}

void RasterBatch::strokePolyline(std::span<const QPointF> points, double width, QRgb colour,
                                 std::span<const double> dashes, SoftRaster::Scratch& scratch) {
    strokePolylineTwice(points, width, colour, 0, 0, dashes, scratch);
}

void RasterBatch::strokePolylineTwice(std::span<const QPointF> points, double width, QRgb colour, double overWidth,
                                      QRgb overColour, std::span<const double> dashes, SoftRaster::Scratch& scratch) {
    const SoftRaster::Ink over = SoftRaster::inkOf(overWidth, overColour);
    const std::size_t first = pieces_.size();
    const std::uint32_t source = SoftRaster::outline(points, width, colour, dashes, scratch, pieces_);
    if (source == 0) {
        // Nothing shows of the line below: the line over it alone.
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first), pieces_.end());
        // This comes back here with no second ink, so it goes at most one level deeper.
        if (over.colour != 0) strokePolyline(points, overWidth, overColour, dashes, scratch);
        return;
    }
    // A visible colour can still leave no piece, as with dashes along a line of no length; the
    // first piece read below would then not exist.
    if (pieces_.size() == first) return;
    int top = pieces_[first].top, bottom = pieces_[first].bottom;
    for (std::size_t i = first; i < pieces_.size(); ++i) {
        const SoftRaster::Piece& piece = pieces_[i];
        top = std::min(top, piece.top);
        bottom = std::max(bottom, piece.bottom);
        // The box lies along the piece, not the axes: length 10 and radius 1 count 14 × 4 = 56
        // pixels.
        area_ += (piece.length + 2 * piece.radius + 2) * (2 * piece.radius + 2);
    }
    // Bypasses add because the pieces already carry whole rows held within its limit.
    shapes_.push_back({top, bottom, Line{first, pieces_.size() - first, source, over}});
}

void RasterBatch::drawBand(SoftRaster& band) const {
    const QRect clip = band.clip();
    for (const Shape& shape : shapes_) {
        if (shape.bottom < clip.top() || shape.top > clip.bottom()) continue;
        std::visit(
            Overloaded{
                [&](const Disc& d) { band.fillDisc(d.centre, d.radius, d.colour); },
                [&](const Discs& d) {
                    for (const Dot& dot : std::span(dots_).subspan(d.first, d.count)) {
                        const double reach = std::max(dot.radius, 0.5) + 1;
                        // The last row covers coordinates up to bottom + 1. With rows 0 to 63 and
                        // a reach of 1.5, a dot at y 65 starts at 63.5 and is drawn, one at 66 is
                        // passed by.
                        if (dot.centre.y() + reach < clip.top() || dot.centre.y() - reach > clip.bottom() + 1) continue;
                        band.fillDisc(dot.centre, dot.radius, d.colour);
                    }
                },
                [&](const ShadedDisc& d) { band.fillDisc(d.centre, d.radius, d.colour, d.ramp); },
                [&](const Circle& c) { band.strokeCircle(c.centre, c.radius, c.width, c.colour); },
                [&](const Picture& p) { band.drawSprite(p.sprite, p.opacity); },
                [&](const Line& l) { band.fillPieces(std::span(pieces_).subspan(l.first, l.count), l.colour, l.over); },
            },
            shape.what);
    }
}

struct RasterBatch::Drawing {
    SoftRaster raster;
    int rows;
    int bands;
    std::atomic<int> next{0};
    // Raised after a band's pixels are written, so reaching `bands` means the image is complete,
    // while `next` only tells what has been claimed.
    std::atomic<int> drawn{0};
    // Needs no atomic: finish reads it after the join.
    std::uint64_t helped = 0;  // the helper's pixels
    std::thread helper;
};

RasterBatch::RasterBatch() = default;

RasterBatch::~RasterBatch() { finish(); }

bool RasterBatch::begin(const SoftRaster& raster) {
    const QRect clip = raster.clip();
    if (shapes_.empty() || clip.isEmpty()) return false;
    const int rows = bandRows(raster.bytesPerLine());
    // Rounds up: 1080 rows in bands of 51 make 22, the last holding 9, since within cuts it to the
    // clip.
    drawing_.reset(new Drawing{raster, rows, (clip.height() + rows - 1) / rows});
    return true;
}

void RasterBatch::drawBands(std::uint64_t& pixels) {
    Drawing& drawing = *drawing_;
    const QRect clip = drawing.raster.clip();
    // The atomic increment hands each band to one thread. Bands share no rows, in the image or in
    // the scratch coverage, so drawing them needs no lock.
    for (int band = drawing.next++; band < drawing.bands; band = drawing.next++) {
        SoftRaster part =
            drawing.raster.within(QRect(clip.left(), clip.top() + band * drawing.rows, clip.width(), drawing.rows));
        drawBand(part);
        pixels += part.blended();
        ++drawing.drawn;
    }
}

bool RasterBatch::share() {
    // hardware_concurrency may give 0 when the count is unknown; that is taken as a single core.
    if (area_ < sharedArea || std::thread::hardware_concurrency() < 2) return false;
    try {
        drawing_->helper = std::thread([this] { drawBands(drawing_->helped); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

std::uint64_t RasterBatch::draw(const SoftRaster& raster) {
    // One band cannot be split, so no thread is tried for it here; start does try, as its caller
    // has other work meanwhile. Without a helper, finish draws every band.
    if (begin(raster) && drawing_->bands > 1) share();
    return finish();
}

void RasterBatch::start(const SoftRaster& raster) {
    // Without a helper nothing would go on meanwhile: it is all drawn now.
    if (begin(raster) && !share()) blendedNow_ = finish();
}

bool RasterBatch::done() const { return !drawing_ || drawing_->drawn == drawing_->bands; }

std::uint64_t RasterBatch::finish() {
    std::uint64_t blended = std::exchange(blendedNow_, 0);
    if (drawing_) {
        drawBands(blended);
        // The join comes before the lists are cleared, because the helper reads them until its
        // last band is done.
        if (drawing_->helper.joinable()) drawing_->helper.join();
        blended += drawing_->helped;
        drawing_.reset();
    }
    shapes_.clear();
    pieces_.clear();
    dots_.clear();
    area_ = 0;
    return blended;
}

}  // namespace sentora
