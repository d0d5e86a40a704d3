/*
 * Holds the mascot's shapes as vector paths in one small coordinate square and turns them into
 * glyph images. A mood picks the eyes and the accent; draw() combines them with the shared head
 * into a black mask, and tinted() can recolour such a mask through its alpha. The image functions
 * build on these and work in points, with the scale kept as the image's device pixel ratio.
 */
#include "kit/MascotGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <utility>

#include "kit/SymbolArtwork.h"

namespace sentora::MascotGlyph {
namespace {

QPainterPath outline() {
    QPainterPath head(QPointF(2.6, 6.4));
    // Each row is one cubic curve: two control points, then the end point. They run clockwise from
    // the left temple over the tip at (9.6, 1.0) and the chin at (9.0, 17.2), and the last row
    // ends where the path began, so the curves must stay in this order.
    const double curves[8][6] = {
        {3.6, 5.6, 4.8, 5.2, 6.0, 5.2},    {6.3, 3.4, 8.0, 1.9, 9.6, 1.0},      {9.3, 2.6, 10.0, 4.4, 11.2, 5.2},
        {13.0, 5.2, 14.4, 5.6, 15.4, 6.4}, {15.6, 8.2, 15.5, 10.0, 15.0, 11.6}, {14.1, 14.4, 11.8, 16.2, 9.0, 17.2},
        {6.2, 16.2, 3.9, 14.4, 3.0, 11.6}, {2.5, 10.0, 2.4, 8.2, 2.6, 6.4},
    };
    for (const auto& c : curves) head.cubicTo(c[0], c[1], c[2], c[3], c[4], c[5]);
    head.closeSubpath();
    return head;
}

QPainterPath lightningBolt() {
    QPainterPath bolt(QPointF(16.2, 0.4));
    for (const QPointF corner :
         {QPointF(13.9, 3.4), QPointF(15.3, 3.4), QPointF(14.4, 5.6), QPointF(16.9, 2.4), QPointF(15.5, 2.4)}) {
        bolt.lineTo(corner);
    }
    bolt.closeSubpath();
    return bolt;
}

// Four points 1.75 units from (15.9, 2.0).
QPainterPath sparkle() {
    QPainterPath star(QPointF(15.9, 0.25));
    // The control points lie close to the centre, which pulls the sides inwards and leaves four
    // sharp tips.
    star.cubicTo(16.1, 1.5, 16.4, 1.8, 17.65, 2.0);
    star.cubicTo(16.4, 2.2, 16.1, 2.5, 15.9, 3.75);
    star.cubicTo(15.7, 2.5, 15.4, 2.2, 14.15, 2.0);
    star.cubicTo(15.4, 1.8, 15.7, 1.5, 15.9, 0.25);
    star.closeSubpath();
    return star;
}

QImage blankPicture(QSizeF points, double scale) {
    // Whole pixels, never fewer than one: 18 points at scale 1.5 make 27 pixels.
    QImage picture(std::max(1, static_cast<int>(std::lround(points.width() * scale))),
                   std::max(1, static_cast<int>(std::lround(points.height() * scale))),
                   QImage::Format_ARGB32_Premultiplied);
    // Lets painters on this image use points; the ratio turns them into pixels.
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    return picture;
}

}  // namespace

namespace {

// Read in both directions, by moodNamed() and moodName(), so a name turned into a mood and back
// stays the same.
constexpr std::pair<Mood, std::string_view> moodNames[] = {
    {Mood::protected_, "protected"},
    {Mood::observing, "observing"},
    {Mood::lockdown, "lockdown"},
    {Mood::killSwitch, "killSwitch"},
};

}  // namespace

QPainterPath headOutline() {
    // Built on the first call and kept; callers get an implicitly shared copy.
    static const QPainterPath head = outline();
    return head;
}

// The right eye is the left one moved by 4.5 units in each mood. The stricter moods have wider,
// flatter eyes that sit lower.
std::pair<Eye, Eye> eyes(Mood mood) {
    switch (mood) {
        case Mood::protected_:
        case Mood::observing: return {{{5.8, 8.0, 1.9, 4.6}, 0.95}, {{10.3, 8.0, 1.9, 4.6}, 0.95}};
        case Mood::lockdown: return {{{5.4, 9.6, 2.7, 1.6}, 0.8}, {{9.9, 9.6, 2.7, 1.6}, 0.8}};
        case Mood::killSwitch: return {{{5.4, 10.2, 2.7, 1.0}, 0.5}, {{9.9, 10.2, 2.7, 1.0}, 0.5}};
    }
    // Reached for a value that none of the cases matches.
    return eyes(Mood::protected_);
}

QPainterPath accent(Mood mood) { return mood == Mood::killSwitch ? lightningBolt() : sparkle(); }

std::optional<Mood> moodNamed(std::string_view name) {
    for (const auto& [mood, text] : moodNames)
        if (text == name) return mood;
    return std::nullopt;
}

std::string_view moodName(Mood mood) {
    for (const auto& [each, name] : moodNames)
        if (each == mood) return name;
    return "protected";
}

void draw(QPainter& painter, Mood mood, const QRectF& rect) {
    // The width alone sets the scale, so a rectangle that is not square is filled across its width
    // and its height is ignored.
    const double unit = rect.width() / pictureSize;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    painter.scale(unit, unit);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    const QPainterPath head = headOutline();
    if (mood == Mood::observing) {
        painter.strokePath(head, QPen(Qt::black, 1.3));
    } else {
        painter.drawPath(head);
    }
    // The accent must be drawn before the composition mode changes below, or it would erase
    // instead of paint.
    painter.drawPath(accent(mood));
    // Eyes are holes in a filled head and solid in an outlined one.
    if (mood != Mood::observing) painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    const auto [left, right] = eyes(mood);
    // In the filled moods this removes whatever the target already holds under the eyes, not just
    // the head, so draw on a clear image if a background has to survive.
    for (const Eye& eye : {left, right}) painter.drawRoundedRect(eye.rect, eye.radius, eye.radius);
    painter.restore();
}

QImage image(Mood mood, double scale) {
    QImage picture = blankPicture({pictureSize, pictureSize}, scale);
    QPainter painter(&picture);
    draw(painter, mood, QRectF(0, 0, pictureSize, pictureSize));
    return picture;
}

QImage blockedImage(double scale) { return tinted(image(Mood::protected_, scale), blockedRed); }

int pilotWidth(QSizeF size) {
    // Scales the width to the glyph's height: 200 by 100 becomes 36 wide at a height of 18. A
    // height below 1 counts as 1, which avoids dividing by zero.
    return static_cast<int>(std::lround(size.width() * pictureSize / std::max(size.height(), 1.0)));
}

QImage pilotImage(const std::optional<QImage>& picture, double scale) {
    // Without a usable picture the plain protected mascot stands in.
    if (!picture || picture->isNull()) return image(Mood::protected_, scale);
    const QSizeF points = picture->deviceIndependentSize();
    QImage result = blankPicture({static_cast<double>(pilotWidth(points)), pictureSize}, scale);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), result.deviceIndependentSize()), *picture);
    return result;
}

QImage surgeImage(double scale) {
    constexpr double pointSize = 11;
    const double box = pointSize * SymbolArtwork::boxPerPoint;
    const auto& symbols = SymbolArtwork::bundled();
    // An unknown symbol gives a null image, so callers have to be ready for one.
    if (!symbols.knows("arrow.up.circle.fill")) return {};
    QImage badge = blankPicture({box, box}, scale);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    // The symbol's arrow is a hole in its disc: white under the hole makes the arrow white.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(box / 2, box / 2), 0.36 * box, 0.36 * box);
    symbols.draw(painter, "arrow.up.circle.fill", {box / 2, box / 2}, pointSize, scale, blockedRed, blockedRed);
    return badge;
}

QImage tinted(const QImage& mask, const QColor& colour) {
    // A converted copy leaves the mask untouched and has the alpha channel that the next step
    // relies on.
    QImage result = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    // SourceAtop paints where the mask has alpha and keeps that alpha, so soft edges stay soft and
    // clear pixels stay clear.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), colour);
    return result;
}

}  // namespace sentora::MascotGlyph
