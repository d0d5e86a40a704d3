#pragma once

#include <QImage>
#include <QRectF>
#include <vector>

namespace sentora {

// A kit picture kept without the repeats in its middle: most plates and outlines are the same
// column after column and row after row between their corners, so their texture needs one copy
// of such a column or row, stretched back over its place when drawn. The longest run of equal
// columns and the longest run of equal rows are cut down to three, which keeps the stretched
// middle one between equal neighbours: smooth filtering then gives the very colours it had.
class PictureSlices {
public:
    // Where a part of the picture comes from in the compact image, both in pixels.
    struct Piece {
        QRectF source;  // in `compact()`
        QRectF target;  // in the picture
    };

    static PictureSlices of(const QImage& picture);

    const QImage& compact() const { return compact_; }
    // The pieces that draw `area` of the picture (whole pixels), none of them overlapping.
    std::vector<Piece> pieces(const QRectF& area) const;

private:
    // Picture pixels [from, to) drawn from compact pixels [compactFrom, compactTo): one for one,
    // or stretched from a single pixel.
    struct Span {
        int from = 0;
        int to = 0;
        int compactFrom = 0;
        int compactTo = 0;
    };

    static std::vector<Span> spans(int length, int runFirst, int runLast);

    QImage compact_;
    std::vector<Span> columns_;
    std::vector<Span> rows_;
};

}  // namespace sentora
