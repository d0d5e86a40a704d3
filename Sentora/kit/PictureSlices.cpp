/*
 * Measures which neighbouring columns and rows of a picture are identical, draws a smaller image
 * without the repeats, and maps an area of the picture back to parts of that image. `of` hands the
 * longest run of each axis to `spans` and keeps the two span lists it gets back beside the compact
 * image; `pieces` crosses the lists to pair source and target rectangles. The spans and the image
 * must stay in step, since `pieces` reads only the spans.
 */
#include "kit/PictureSlices.h"

#include <QPainter>
#include <algorithm>
#include <cstring>
#include <utility>

namespace sentora {
namespace {

// A run shorter than this saves too little to be worth its pieces.
constexpr int shortestRun = 8;

// The first and last index of the longest run where `equal(i)` holds for i and i + 1 all along,
// or {-1, -1}.
template <class Equal>
std::pair<int, int> longestRun(int length, Equal equal) {
    // The difference starts at 0, so the first equal pair, with a difference of 1, already
    // replaces it. Later only a strictly longer run wins, so the earliest of equally long runs is
    // kept. A length of 0 or 1 has no pair and gives {-1, -1}.
    std::pair<int, int> best{-1, -1};
    int start = 0;
    for (int index = 0; index + 1 < length; ++index) {
        if (!equal(index)) {
            start = index + 1;
            continue;
        }
        if (index + 1 - start > best.second - best.first) best = {start, index + 1};
    }
    return best;
}

}  // namespace

std::vector<PictureSlices::Span> PictureSlices::spans(int length, int runFirst, int runLast) {
    if (runFirst < 0 || runLast - runFirst + 1 < shortestRun) return {{0, length, 0, length}};
    // Kept: up to runFirst + 1, one stretched pixel, then from runLast on; the kept pixels on
    // both sides of the stretched one are equal to it.
    const int cut = runLast - runFirst - 2;
    // For a length of 20 and a run from 5 to 14, `cut` is 7: [0, 6) stays, [6, 14) comes from
    // compact pixel 6 alone, and [14, 20) comes from [7, 13), which makes the compact side 13
    // pixels long.
    return {{0, runFirst + 1, 0, runFirst + 1},
            {runFirst + 1, runLast, runFirst + 1, runFirst + 2},
            {runLast, length, runLast - cut, length - cut}};
}

PictureSlices PictureSlices::of(const QImage& picture) {
    PictureSlices slices;
    if (picture.isNull()) return slices;
    const QImage image = picture.format() == QImage::Format_ARGB32_Premultiplied
                             ? picture
                             : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const auto row = [&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };

    std::vector<char> columnsEqual(static_cast<std::size_t>(std::max(width - 1, 0)), 1);
    for (int y = 0; y < height; ++y) {
        const QRgb* line = row(y);
        // One row in which the pair differs clears its flag for good.
        for (int x = 0; x + 1 < width; ++x) columnsEqual[x] &= static_cast<char>(line[x] == line[x + 1]);
    }
    const auto [columnFirst, columnLast] = longestRun(width, [&](int x) { return columnsEqual[x] != 0; });
    const auto [rowFirst, rowLast] = longestRun(height, [&](int y) {
        // Compares the pixels only, leaving out padding bytes at the end of a scan line.
        return std::memcmp(row(y), row(y + 1), static_cast<std::size_t>(width) * sizeof(QRgb)) == 0;
    });
    slices.columns_ = spans(width, columnFirst, columnLast);
    slices.rows_ = spans(height, rowFirst, rowLast);
    if (slices.columns_.size() == 1 && slices.rows_.size() == 1) {
        slices.compact_ = image;
        return slices;
    }

    slices.compact_ = QImage(slices.columns_.back().compactTo, slices.rows_.back().compactTo, image.format());
    slices.compact_.fill(Qt::transparent);
    QPainter copy(&slices.compact_);
    copy.setCompositionMode(QPainter::CompositionMode_Source);
    // Each kept block one for one; a stretched span keeps its first pixel.
    for (const auto& columns : slices.columns_) {
        for (const auto& rows : slices.rows_) {
            const QRect target(columns.compactFrom, rows.compactFrom, columns.compactTo - columns.compactFrom,
                               rows.compactTo - rows.compactFrom);
            copy.drawImage(target, image, QRect(QPoint(columns.from, rows.from), target.size()));
        }
    }
    return slices;
}

std::vector<PictureSlices::Piece> PictureSlices::pieces(const QRectF& area) const {
    std::vector<Piece> result;
    // The part of `span` inside [low, high) and where it comes from.
    const auto clip = [](const Span& span, double low, double high, double& from, double& to, double& compactFrom,
                         double& compactTo) {
        from = std::max<double>(span.from, low);
        to = std::min<double>(span.to, high);
        if (from >= to) return false;
        const bool stretched = span.compactTo - span.compactFrom != span.to - span.from;
        // A stretched span gives its whole source pixel however much of it is clipped; other spans
        // shift by the clipped part, so [14, 20) from [7, 13) clipped at 16 starts at 9.
        compactFrom = stretched ? span.compactFrom : span.compactFrom + (from - span.from);
        compactTo = stretched ? span.compactTo : span.compactFrom + (to - span.from);
        return true;
    };
    for (const auto& columns : columns_) {
        double left = 0, right = 0, sourceLeft = 0, sourceRight = 0;
        if (!clip(columns, area.left(), area.right(), left, right, sourceLeft, sourceRight)) continue;
        for (const auto& rows : rows_) {
            double top = 0, bottom = 0, sourceTop = 0, sourceBottom = 0;
            if (!clip(rows, area.top(), area.bottom(), top, bottom, sourceTop, sourceBottom)) continue;
            result.push_back({QRectF(QPointF(sourceLeft, sourceTop), QPointF(sourceRight, sourceBottom)),
                              QRectF(QPointF(left, top), QPointF(right, bottom))});
        }
    }
    return result;
}

}  // namespace sentora
