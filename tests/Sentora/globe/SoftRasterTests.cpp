#include <gtest/gtest.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "globe/PaintMemo.h"
#include "globe/PainterCanvas.h"
#include "globe/RasterBatch.h"
#include "globe/SoftRaster.h"

namespace sentora {
namespace {

QImage blank(QColor background = QColor(20, 16, 30)) {
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    return image;
}

// How far two pictures are apart: the largest and the mean difference of any channel.
struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int channel : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
                d.largest = std::max(d.largest, std::abs(channel));
                sum += std::abs(channel);
            }
        }
    }
    d.mean = sum / (a.width() * a.height() * 3.0);
    return d;
}

QPen roundPen(QColor colour, double width) {
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// An arc's pen: round ends, dashes of 5 points on and 4 off.
QPen linePen(QColor colour, double width, bool dashed) {
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap);
    if (dashed) pen.setDashPattern({5 / width, 4 / width});
    return pen;
}

// A picture of 1000 × 760 points at a pixel ratio, drawn on a canvas of its own.
QImage canvasPicture(double scale, SoftRaster::Scratch& scratch, const std::function<void(PainterCanvas&)>& draw) {
    QImage image(static_cast<int>(1000 * scale), static_cast<int>(760 * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(20, 16, 30));
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        PainterCanvas canvas(painter, &scratch);
        draw(canvas);
    }
    return image;
}

// Each shape drawn by the raster looks as the painter draws it: the same pixels up to the
// anti-aliasing of an edge.
TEST(SoftRaster, DrawsWhatThePainterDraws) {
    const std::vector<QPointF> zigzag{{10, 100}, {50, 20}, {90, 90}, {150, 30}};
    QPainterPath zigzagPath(zigzag[0]);
    for (std::size_t i = 1; i < zigzag.size(); ++i) zigzagPath.lineTo(zigzag[i]);
    const QColor cyan(103, 232, 249, 200);
    // Ramps of the colour's opacity that fade to nothing inside the disc, as the night side's do.
    const SoftRaster::Ramp towardRight{{50, 60}, {100, 70}, 0.9, 0};
    const SoftRaster::Ramp towardUpperLeft{{110, 90}, {60, 30}, 0.8, 0};
    const auto fading = [&](const SoftRaster::Ramp& ramp) {
        QLinearGradient gradient(ramp.from, ramp.to);
        gradient.setColorAt(0, QColor(cyan.red(), cyan.green(), cyan.blue(), qRound(200 * ramp.opacityFrom)));
        gradient.setColorAt(1, QColor(cyan.red(), cyan.green(), cyan.blue(), 0));
        return QBrush(gradient);
    };
    struct Case {
        std::string what;
        std::function<void(SoftRaster&)> raster;
        std::function<void(QPainter&)> painter;
    };
    const std::vector<Case> cases{
        {"disc",
         [&](SoftRaster& r) {
             r.fillDisc({80.3, 60.6}, 25, cyan.rgba());
         },
         [&](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(cyan);
             p.drawEllipse(QPointF(80.3, 60.6), 25, 25);
         }},
        {"disc fading out to the right",
         [&](SoftRaster& r) {
             r.fillDisc({80.3, 60.6}, 45, cyan.rgba(), towardRight);
         },
         [&](QPainter& p) {
             p.fillPath(GlobeCanvas::circlePath({80.3, 60.6}, 45), fading(towardRight));
         }},
        {"disc fading out to the upper left",
         [&](SoftRaster& r) {
             r.fillDisc({80.3, 60.6}, 45, cyan.rgba(), towardUpperLeft);
         },
         [&](QPainter& p) {
             p.fillPath(GlobeCanvas::circlePath({80.3, 60.6}, 45), fading(towardUpperLeft));
         }},
        {"dots a few pixels across",
         [&](SoftRaster& r) {
             for (int i = 0; i < 24; ++i) r.fillDisc({8.3 + i * 6.1, 20.6 + i * 3.7}, 0.8 + i * 0.12, cyan.rgba());
         },
         [&](QPainter& p) {
             p.setPen(Qt::NoPen);
             p.setBrush(cyan);
             for (int i = 0; i < 24; ++i)
                 p.drawEllipse(QPointF(8.3 + i * 6.1, 20.6 + i * 3.7), 0.8 + i * 0.12, 0.8 + i * 0.12);
         }},
        {"ring",
         [&](SoftRaster& r) {
             r.strokeCircle({80, 60}, 40, 5, cyan.rgba());
         },
         [&](QPainter& p) {
             p.setPen(QPen(cyan, 5));
             p.drawEllipse(QPointF(80, 60), 40, 40);
         }},
        {"thick line", [&](SoftRaster& r) { r.strokePolyline(zigzag, 9, cyan.rgba(), {}); },
         [&](QPainter& p) { p.strokePath(zigzagPath, roundPen(cyan, 9)); }},
        {"thin line", [&](SoftRaster& r) { r.strokePolyline(zigzag, 1.2, cyan.rgba(), {}); },
         [&](QPainter& p) { p.strokePath(zigzagPath, roundPen(cyan, 1.2)); }},
        {"dashes",
         [&](SoftRaster& r) {
             const double dashes[] = {10, 8};
             r.strokePolyline(zigzag, 3, cyan.rgba(), dashes);
         },
         [&](QPainter& p) {
             QPen pen = roundPen(cyan, 3);
             pen.setDashPattern({10 / 3.0, 8 / 3.0});
             p.strokePath(zigzagPath, pen);
         }},
    };
    SoftRaster::Scratch scratch;
    for (const auto& c : cases) {
        QImage ours = blank();
        SoftRaster raster(ours, ours.rect(), scratch);
        c.raster(raster);
        QImage theirs = blank();
        QPainter painter(&theirs);
        painter.setRenderHint(QPainter::Antialiasing);
        c.painter(painter);
        painter.end();
        const Difference d = difference(ours, theirs);
        // An edge pixel anti-aliased another way differs; a line a pixel too wide or a dash out of
        // place moves the mean past a half.
        EXPECT_LE(d.largest, 60) << c.what;
        EXPECT_LT(d.mean, 0.4) << c.what;
    }
    for (const auto& coverage : scratch.coverage) ASSERT_EQ(coverage, 0) << "the scratch is left clean";
}

TEST(SoftRaster, ALineThatFoldsBackCoversItsPixelsOnce) {
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    SoftRaster::Scratch scratch;
    SoftRaster raster(image, image.rect(), scratch);
    const std::vector<QPointF> there{{5, 20}, {55, 20}, {10, 21}};
    raster.strokePolyline(there, 8, qRgba(255, 0, 0, 60), {});
    EXPECT_EQ(qAlpha(image.pixel(30, 20)), 60) << "not darker where the line runs twice";
}

// Each pixel of a line takes what its nearest piece gives it, round joins and ends included: as
// much as the most any of its pieces drawn alone gives, at sharp turns, steep and shallow ones.
TEST(SoftRaster, ALineCoversEachPixelAsItsNearestPieceDoes) {
    const std::vector<QPointF> line{{10, 10}, {150, 14}, {20, 30}, {30, 110}, {34, 20}, {150, 110}, {149.5, 60}};
    const QRgb colour = qRgba(255, 255, 255, 255);
    SoftRaster::Scratch scratch;
    QImage whole = blank(Qt::transparent);
    SoftRaster(whole, whole.rect(), scratch).strokePolyline(line, 9, colour, {});
    QImage nearest = blank(Qt::transparent);
    for (std::size_t i = 1; i < line.size(); ++i) {
        QImage piece = blank(Qt::transparent);
        SoftRaster(piece, piece.rect(), scratch).strokePolyline(std::span(line).subspan(i - 1, 2), 9, colour, {});
        for (int y = 0; y < piece.height(); ++y) {
            for (int x = 0; x < piece.width(); ++x) {
                if (qAlpha(piece.pixel(x, y)) > qAlpha(nearest.pixel(x, y))) nearest.setPixel(x, y, piece.pixel(x, y));
            }
        }
    }
    EXPECT_LE(difference(whole, nearest).largest, 1);
}

TEST(SoftRaster, KeepsInsideItsClipAndDrawsSubPixelShapesFaintly) {
    QImage image = blank(Qt::transparent);
    SoftRaster::Scratch scratch;
    SoftRaster raster(image, QRect(0, 0, 80, 120), scratch);
    raster.fillDisc({80, 60}, 30, qRgba(255, 255, 255, 255));
    raster.strokePolyline(std::vector<QPointF>{{0, 10}, {160, 10}}, 4, qRgba(255, 255, 255, 255), {});
    EXPECT_EQ(qAlpha(image.pixel(79, 60)), 255);
    EXPECT_EQ(qAlpha(image.pixel(80, 60)), 0);
    EXPECT_EQ(qAlpha(image.pixel(120, 10)), 0);

    // A dot a tenth of a pixel across weighs what it covers, not a whole pixel.
    QImage dot = blank(Qt::transparent);
    SoftRaster(dot, dot.rect(), scratch).fillDisc({20.5, 20.5}, 0.3, qRgba(255, 255, 255, 255));
    int ink = 0;
    for (int y = 18; y < 23; ++y) {
        for (int x = 18; x < 23; ++x) ink += qAlpha(dot.pixel(x, y));
    }
    EXPECT_NEAR(ink / 255.0, M_PI * 0.3 * 0.3, 0.15);
}

// Shapes kept in a batch and drawn in bands, on two threads, give the pixels they give drawn one
// by one: overlaps in the order given, lines and sprites across the bands' edges.
TEST(RasterBatch, DrawsThePixelsOfTheShapesDrawnOneByOne) {
    QImage picture(90, 300, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(QRect(10, 20, 60, 250), QColor(200, 40, 90, 160));
    const SoftRaster::Sprite sprite(picture, QPoint(700, 40));
    const std::vector<QPointF> line{{20, 10}, {1000, 700}, {40, 690}, {900, 30}};
    const double dashes[] = {14, 9};
    const SoftRaster::Ramp ramp{{300, 100}, {700, 500}, 0.9, 0};
    const auto shapes = [&](auto& target, auto&&... scratch) {
        target.fillDisc({512.3, 380.6}, 300, qRgba(40, 20, 90, 255), ramp);
        for (int i = 0; i < 400; ++i)
            target.fillDisc({13.0 + i * 2.5, 30.0 + i * 1.7}, 1.2 + i % 3, qRgba(90, 200, 255, 120));
        target.strokeCircle({512, 380}, 330, 6, qRgba(255, 255, 255, 90));
        target.drawSprite(sprite, 0.8);
        target.strokePolyline(line, 11, qRgba(103, 232, 249, 60), {}, scratch...);
        target.strokePolyline(line, 3, qRgba(255, 80, 60, 230), dashes, scratch...);
        target.fillDisc({500, 400}, 40, qRgba(255, 255, 0, 255));
    };
    SoftRaster::Scratch scratch;
    QImage oneByOne(1024, 760, QImage::Format_ARGB32_Premultiplied);
    oneByOne.fill(QColor(20, 16, 30));
    QImage batched = oneByOne.copy();
    SoftRaster direct(oneByOne, QRect(0, 0, 1000, 740), scratch);
    shapes(direct);
    RasterBatch batch;
    shapes(batch, scratch);
    batch.draw(SoftRaster(batched, QRect(0, 0, 1000, 740), scratch));
    EXPECT_EQ(batched, oneByOne);
    EXPECT_TRUE(batch.empty()) << "drawn once";
    batch.draw(SoftRaster(batched, batched.rect(), scratch));
    EXPECT_EQ(batched, oneByOne);

    // Dots kept as one shape, overlapping and across the bands' edges, drawn as one by one.
    std::vector<RasterBatch::Dot> dots;
    for (int i = 0; i < 900; ++i) dots.push_back({{20.0 + i % 30 * 33.1, 10.0 + i * 0.8}, 0.6 + i % 7 * 0.9});
    for (const auto& dot : dots) direct.fillDisc(dot.centre, dot.radius, qRgba(250, 210, 90, 140));
    batch.fillDiscs(dots, qRgba(250, 210, 90, 140));
    batch.draw(SoftRaster(batched, QRect(0, 0, 1000, 740), scratch));
    EXPECT_EQ(batched, oneByOne);

    // Drawn by a helper thread while the next shapes, lines with the same scratch, are kept.
    shapes(direct);
    shapes(batch, scratch);
    batch.start(SoftRaster(batched, QRect(0, 0, 1000, 740), scratch));
    RasterBatch next;
    shapes(next, scratch);
    batch.finish();
    shapes(direct);
    next.draw(SoftRaster(batched, QRect(0, 0, 1000, 740), scratch));
    EXPECT_EQ(batched, oneByOne);
    for (const auto& coverage : scratch.coverage) ASSERT_EQ(coverage, 0) << "the scratch is left clean";
}

// A line over its glow worked out in one pass gives the pixels of the two strokes drawn one after
// the other, up to a level of rounding: solid and dashed, across a band's edge, a glow too faint
// to show, and a line wider than its "glow" (drawn as two strokes).
TEST(PainterCanvas, StrokesALineOverItsGlowAsTwoStrokesWould) {
    QPainterPath path(QPointF(20, 10));
    path.lineTo(900, 300);
    path.lineTo(60, 700);
    path.moveTo(500, 30);
    path.lineTo(520, 720);
    const auto pen = linePen;
    struct Case {
        std::string what;
        QPen under, over;
    };
    const std::vector<Case> cases{
        {"solid", pen(QColor(103, 232, 249, 40), 12.8, false), pen(QColor(103, 232, 249, 240), 3.2, false)},
        {"dashed", pen(QColor(255, 80, 60, 30), 6.4, true), pen(QColor(255, 80, 60, 240), 1.6, true)},
        {"a glow that does not show", pen(QColor(255, 255, 255, 0), 8, false), pen(Qt::white, 2, false)},
        {"the line over wider", pen(QColor(0, 255, 0, 200), 1, false), pen(QColor(255, 0, 0, 100), 7, false)},
    };
    SoftRaster::Scratch scratch;
    for (const auto& c : cases) {
        for (const double scale : {1.0, 2.0}) {
            const auto draw = [&](bool together) {
                return canvasPicture(scale, scratch, [&](PainterCanvas& canvas) {
                    if (together) {
                        canvas.strokeTwice(path, c.under, c.over);
                    } else {
                        canvas.stroke(path, c.under);
                        canvas.stroke(path, c.over);
                    }
                });
            };
            const Difference d = difference(draw(true), draw(false));
            EXPECT_LE(d.largest, 1) << c.what << " at " << scale;
        }
    }
    for (const auto& coverage : scratch.coverage) ASSERT_EQ(coverage, 0) << "the scratch is left clean";
    for (const auto& coverage : scratch.overCoverage) ASSERT_EQ(coverage, 0) << "the scratch is left clean";
}

// Discs filled with a gradient of one colour fading (glows, the night side) are drawn by the
// canvas itself and look as the painter fills them, at either pixel ratio and a canvas opacity.
TEST(PainterCanvas, FillsDiscsWithFadingGradientsAsThePainterDoes) {
    const QColor moon(255, 236, 170);
    const auto fading = [&](QGradient gradient, double from, double to) {
        gradient.setColorAt(0, QColor(moon.red(), moon.green(), moon.blue(), qRound(255 * from)));
        gradient.setColorAt(1, QColor(moon.red(), moon.green(), moon.blue(), qRound(255 * to)));
        return QBrush(gradient);
    };
    struct Case {
        std::string what;
        QBrush brush;
    };
    const std::vector<Case> cases{
        {"a glow from the centre", fading(QRadialGradient(QPointF(80.3, 60.6), 40), 0.55, 0)},
        {"a glow from off the centre, past the disc", fading(QRadialGradient(QPointF(60, 50), 70), 0.9, 0.2)},
        {"a glow from a focal point", fading(QRadialGradient(QPointF(80, 60), 40, QPointF(70, 55)), 0.8, 0)},
        {"a linear fade", fading(QLinearGradient(QPointF(50, 60), QPointF(110, 70)), 0.9, 0)},
    };
    SoftRaster::Scratch scratch;
    for (const auto& c : cases) {
        for (const double scale : {1.0, 2.0}) {
            const auto draw = [&](bool byCanvas) {
                QImage image = blank().scaled(blank().size() * scale);
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.scale(scale, scale);
                painter.setOpacity(0.7);
                if (byCanvas) {
                    PainterCanvas(painter, &scratch).fillCircle({80.3, 60.6}, 40, c.brush);
                } else {
                    painter.fillPath(GlobeCanvas::circlePath({80.3, 60.6}, 40), c.brush);
                }
                return image;
            };
            // Only the rim's anti-aliasing differs, by a few steps.
            const Difference d = difference(draw(true), draw(false));
            EXPECT_LE(d.largest, 24) << c.what << " at " << scale;
            EXPECT_LT(d.mean, 0.15) << c.what << " at " << scale;
        }
    }
}

// A line given as points, broken where a point is hidden, is stroked as the path through them:
// no stroke across a gap, none for a point alone.
TEST(PainterCanvas, StrokesALineOfPointsAsThePathThroughThem) {
    const std::vector<std::optional<QPointF>> points{
        QPointF(20, 10),  QPointF(400, 300), QPointF(900, 300), std::nullopt, QPointF(600, 100), std::nullopt,
        QPointF(60, 700), QPointF(500, 30),  QPointF(520, 720), std::nullopt, QPointF(800, 700)};
    SoftRaster::Scratch scratch;
    for (const bool dashed : {false, true}) {
        for (const double scale : {1.0, 2.0}) {
            const QPen under = linePen(QColor(103, 232, 249, 40), 8, dashed);
            const QPen over = linePen(QColor(103, 232, 249), 2, dashed);
            const auto draw = [&](bool asPoints) {
                return canvasPicture(scale, scratch, [&](PainterCanvas& canvas) {
                    if (asPoints) {
                        canvas.strokeLineTwice(points, under, over);
                    } else {
                        canvas.strokeTwice(GlobeCanvas::pathThrough(points), under, over);
                    }
                });
            };
            const QImage asPoints = draw(true);
            EXPECT_EQ(asPoints, draw(false)) << dashed << " at " << scale;
            EXPECT_EQ(asPoints.pixelColor(QPoint(750, 200) * scale), QColor(20, 16, 30)) << "nothing across the gap";
            for (const QPoint alone : {QPoint(600, 100), QPoint(800, 700)}) {
                EXPECT_EQ(asPoints.pixelColor(alone * scale), QColor(20, 16, 30)) << "nothing for a point alone";
            }
        }
    }
}

// What the canvas draws itself waits for the painter's next drawing and goes under it.
TEST(PainterCanvas, DrawsItsOwnShapesBeforeThePaintersInTheOrderGiven) {
    SoftRaster::Scratch scratch;
    QImage image = blank(Qt::black);
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter, &scratch);
        canvas.fillCircle({80, 60}, 40, QColor(Qt::white));
        QLinearGradient gradient(0, 0, 160, 0);
        gradient.setColorAt(0, Qt::blue);
        gradient.setColorAt(1, Qt::blue);
        canvas.fill(GlobeCanvas::circlePath({80, 60}, 20), gradient);
        canvas.fillCircle({80, 60}, 5, QColor(Qt::red));
    }
    EXPECT_EQ(image.pixelColor(80, 30), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(80, 45), QColor(Qt::blue)) << "the painter's fill over the first disc";
    EXPECT_EQ(image.pixelColor(80, 60), QColor(Qt::red)) << "the last disc over the painter's fill";
}

// Each layer's shapes drawn by a helper thread while the next layer's are worked out give the
// pixels of all drawn at the end, the painter's drawing between them in its place.
TEST(PainterCanvas, LayersDrawnMeanwhileGiveThePixelsOfOneDrawing) {
    QPainterPath line(QPointF(20, 10));
    line.lineTo(900, 300);
    line.lineTo(60, 700);
    QLinearGradient twoColours(0, 0, 1000, 0);
    twoColours.setColorAt(0, QColor(200, 40, 90, 160));
    twoColours.setColorAt(1, QColor(40, 200, 90, 100));
    std::vector<GlobeCanvas::Circle> dots;
    for (int i = 0; i < 900; ++i) dots.push_back({{20.0 + i % 30 * 33.1, 10.0 + i * 0.8}, 0.6 + i % 7 * 0.9});
    SoftRaster::Scratch scratch;
    const auto draw = [&](bool inLayers) {
        QImage image(1000, 760, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(20, 16, 30));
        QPainter painter(&image);
        PainterCanvas canvas(painter, &scratch);
        const auto layer = [&](GlobeLayer next) {
            if (inLayers) canvas.beginLayer(next);
        };
        canvas.fillCircle({512.3, 380.6}, 300, QColor(40, 20, 90));
        layer(GlobeLayer::land);
        canvas.fillCircles(dots, QColor(250, 210, 90, 140));
        layer(GlobeLayer::arcs);
        canvas.strokeTwice(line, roundPen(QColor(103, 232, 249, 60), 11), roundPen(QColor(103, 232, 249), 3));
        layer(GlobeLayer::pins);
        canvas.fill(GlobeCanvas::circlePath({500, 400}, 200), twoColours);  // by the painter
        layer(GlobeLayer::moons);
        canvas.fillCircle({500, 400}, 240, QColor(255, 255, 0, 90));
        layer(GlobeLayer::home);
        canvas.strokeCircle({512, 380}, 330, QPen(QColor(255, 255, 255, 90), 6));
        return image;
    };
    EXPECT_EQ(draw(true), draw(false));
}

// The canvas draws on the image's pixels only where that is the painter's own picture: inside a
// clip path, or on an image shared with another, it leaves the drawing to the painter.
TEST(PainterCanvas, LeavesClippedAndSharedDrawingToThePainter) {
    SoftRaster::Scratch scratch;
    QImage image = blank(Qt::black);
    {
        QPainter painter(&image);
        PainterCanvas canvas(painter, &scratch);
        canvas.save();
        canvas.clip(GlobeCanvas::circlePath({40, 60}, 10));
        canvas.fillCircle({60, 60}, 30, QColor(Qt::white));
        canvas.restore();
        canvas.fillCircle({130, 60}, 10, QColor(Qt::white));
    }
    EXPECT_EQ(image.pixelColor(40, 60), QColor(Qt::white)) << "inside the clip";
    EXPECT_EQ(image.pixelColor(70, 60), QColor(Qt::black)) << "outside the clip";
    EXPECT_EQ(image.pixelColor(130, 60), QColor(Qt::white)) << "after the clip is gone";

    QImage shared = blank(Qt::black);
    const QImage copy = shared;
    {
        QPainter painter(&shared);
        PainterCanvas canvas(painter, &scratch);
        canvas.fillCircle({80, 60}, 20, QColor(Qt::white));
    }
    EXPECT_EQ(shared.pixelColor(80, 60), QColor(Qt::white));
    EXPECT_EQ(copy.pixelColor(80, 60), QColor(Qt::black));
}

TEST(PaintMemo, KeepsAShapeAskedForTwiceAndDrawsItAsThePainterWould) {
    QRadialGradient gradient(QPointF(70, 50), 45);
    gradient.setColorAt(0, QColor(42, 14, 92));
    gradient.setColorAt(1, QColor(11, 6, 32, 120));
    const QPainterPath disc = GlobeCanvas::circlePath({70, 50}, 45);
    const auto paint = [&](PaintMemo* memo, double scale) {
        QImage image(static_cast<int>(160 * scale), static_cast<int>(120 * scale), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(QColor(20, 16, 30));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (memo == nullptr || !memo->fill(painter, disc, gradient)) painter.fillPath(disc, gradient);
        return image;
    };
    for (const double scale : {1.0, 2.0}) {
        PaintMemo memo;
        const QImage direct = paint(nullptr, scale);
        EXPECT_EQ(paint(&memo, scale), direct);
        EXPECT_EQ(memo.kept, 0u) << "once is not kept";
        EXPECT_EQ(paint(&memo, scale), direct);
        EXPECT_EQ(paint(&memo, scale), direct);
        EXPECT_EQ(memo.kept, 1u);
        EXPECT_EQ(memo.hits, 1u);
    }
}

}  // namespace
}  // namespace sentora
