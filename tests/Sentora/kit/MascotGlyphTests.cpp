/*
 * Checks the mascot's pictures in each mood and variant, mostly by reading single pixels or
 * coverage. The main test draws the head a second way: the helpers write its shapes as SVG text,
 * Qt's SVG renderer rasterises it, and the two images are compared pixel by pixel. The remaining
 * tests pin what that comparison leaves out, such as colours, sizes, fallbacks and the names of
 * the moods.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <string>

#include "kit/KitResources.h"
#include "kit/MascotGlyph.h"

namespace sentora {
namespace {

using MascotGlyph::Mood;

// The head as SVG, written from the drawing's own numbers: the eyes of a filled head are holes of
// one even-odd path, those of the outlined head solid shapes.
const char* const headPath =
    "M2.6 6.4 C3.6 5.6 4.8 5.2 6.0 5.2 C6.3 3.4 8.0 1.9 9.6 1.0 C9.3 2.6 10.0 4.4 11.2 5.2 "
    "C13.0 5.2 14.4 5.6 15.4 6.4 C15.6 8.2 15.5 10.0 15.0 11.6 C14.1 14.4 11.8 16.2 9.0 17.2 "
    "C6.2 16.2 3.9 14.4 3.0 11.6 C2.5 10.0 2.4 8.2 2.6 6.4 Z";
const char* const sparklePath =
    "M15.9 0.25 C16.1 1.5 16.4 1.8 17.65 2.0 C16.4 2.2 16.1 2.5 15.9 3.75 C15.7 2.5 15.4 2.2 14.15 2.0 "
    "C15.4 1.8 15.7 1.5 15.9 0.25 Z";
const char* const boltPath = "M16.2 0.4 L13.9 3.4 L15.3 3.4 L14.4 5.6 L16.9 2.4 L15.5 2.4 Z";

// Starts on the top edge just after the left corner and runs clockwise, one arc to a corner. With
// r half the width, as in (5.8, 8.0, 1.9, 4.6, 0.95), the top edge runs from 6.75 to 6.75, so the
// shape is an upright capsule. Each result opens with an absolute M and ends with Z, so several
// can be joined into one path.
std::string roundedRect(double x, double y, double w, double h, double r) {
    char text[400];
    std::snprintf(text, sizeof text,
                  "M%g %g H%g A%g %g 0 0 1 %g %g V%g A%g %g 0 0 1 %g %g H%g A%g %g 0 0 1 %g %g V%g "
                  "A%g %g 0 0 1 %g %g Z",
                  x + r, y, x + w - r, r, r, x + w, y + r, y + h - r, r, r, x + w - r, y + h, x + r, r, r, x, y + h - r,
                  y + r, r, r, x + r, y);
    return text;
}

// Each pair of eyes is mirrored about x = 9, the middle of the 18 point box: 5.8 to 7.7 on the
// left answers 10.3 to 12.2 on the right. Two moods share the same eyes; svgHead decides whether
// they are holes or solid.
std::string eyesPath(Mood mood) {
    switch (mood) {
        case Mood::protected_:
        case Mood::observing: return roundedRect(5.8, 8.0, 1.9, 4.6, 0.95) + roundedRect(10.3, 8.0, 1.9, 4.6, 0.95);
        case Mood::lockdown: return roundedRect(5.4, 9.6, 2.7, 1.6, 0.8) + roundedRect(9.9, 9.6, 2.7, 1.6, 0.8);
        case Mood::killSwitch: return roundedRect(5.4, 10.2, 2.7, 1.0, 0.5) + roundedRect(9.9, 10.2, 2.7, 1.0, 0.5);
    }
    return {};
}

QByteArray svgHead(Mood mood) {
    std::string body;
    if (mood == Mood::observing) {
        body = std::string("<path d='") + headPath + "' fill='none' stroke='black' stroke-width='1.3'/>" + "<path d='" +
               eyesPath(mood) + "' fill='black'/>";
    } else {
        // A point in an eye lies inside both the head and the eye's outline, an even count, so it
        // stays empty whichever way the outlines run.
        body = std::string("<path fill-rule='evenodd' fill='black' d='") + headPath + " " + eyesPath(mood) + "'/>";
    }
    // The ornament is a path of its own, outside the head's even-odd rule, so it is solid in every
    // mood.
    body += std::string("<path fill='black' d='") + (mood == Mood::killSwitch ? boltPath : sparklePath) + "'/>";
    return QByteArray::fromStdString(
        "<svg xmlns='http://www.w3.org/2000/svg' width='18' height='18' viewBox='0 0 18 18'>" + body + "</svg>");
}

QImage rasterised(const QByteArray& svg, int pixels) {
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and leftovers would count as coverage.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

// The share of the drawn pixels (either picture) whose coverage differs by more than a quarter.
double disagreement(const QImage& a, const QImage& b) {
    int drawn = 0;
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const int alphaA = qAlpha(a.pixel(x, y));
            const int alphaB = qAlpha(b.pixel(x, y));
            // Pixels empty in both are left out, or the wide background would dilute the share and
            // hide real differences.
            if (alphaA == 0 && alphaB == 0) continue;
            ++drawn;
            if (std::abs(alphaA - alphaB) > 64) ++differing;
        }
    }
    // Two blank pictures count as wholly different, so a drawing that paints nothing cannot pass.
    return drawn == 0 ? 1.0 : static_cast<double>(differing) / drawn;
}

TEST(MascotGlyph, EveryMoodMatchesItsDrawingRasterisedIndependently) {
    for (const auto mood : {Mood::protected_, Mood::observing, Mood::lockdown, Mood::killSwitch}) {
        // These are the scales 1, 2 and 4 of an 18 point picture. The size in points must stay 18
        // at each of them.
        for (const int pixels : {18, 36, 72}) {
            const QImage drawn = MascotGlyph::image(mood, pixels / MascotGlyph::pictureSize);
            ASSERT_EQ(drawn.size(), QSize(pixels, pixels));
            EXPECT_EQ(drawn.deviceIndependentSize(), QSizeF(18, 18));
            EXPECT_LT(disagreement(drawn, rasterised(svgHead(mood), pixels)), 0.03)
                << "mood " << static_cast<int>(mood) << " at " << pixels << " px";
        }
    }
}

TEST(MascotGlyph, OnlyTheOutlinedHeadHasSolidEyes) {
    // The middle of the left eye, at 4 px a point.
    const QPoint eye(static_cast<int>(6.75 * 4), static_cast<int>(10.3 * 4));
    EXPECT_EQ(qAlpha(MascotGlyph::image(Mood::observing, 4).pixel(eye)), 255);
    EXPECT_EQ(qAlpha(MascotGlyph::image(Mood::protected_, 4).pixel(eye)), 0);
    // Beside the eye: filled head, empty outline.
    const QPoint cheek(9 * 4, 14 * 4);
    EXPECT_EQ(qAlpha(MascotGlyph::image(Mood::protected_, 4).pixel(cheek)), 255);
    EXPECT_EQ(qAlpha(MascotGlyph::image(Mood::observing, 4).pixel(cheek)), 0);
}

TEST(MascotGlyph, BlockedHeadIsTheProtectedOneInRedPink) {
    const QImage head = MascotGlyph::image(Mood::protected_, 2);
    const QImage blocked = MascotGlyph::blockedImage(2);
    ASSERT_EQ(blocked.size(), head.size());
    for (int y = 0; y < head.height(); ++y) {
        for (int x = 0; x < head.width(); ++x) {
            ASSERT_EQ(qAlpha(blocked.pixel(x, y)), qAlpha(head.pixel(x, y)));
        }
    }
    // At 2 px a point this is (9, 15), below the eyes and inside the filled head.
    const QColor middle = blocked.pixelColor(18, 30);
    EXPECT_EQ(middle.rgb(), MascotGlyph::blockedRed.rgb());
}

TEST(MascotGlyph, PilotPictureIsEighteenPointsHighOrTheHead) {
    // The width is scaled by 18 over the height: 40 * 18 / 20 = 36. A height of 0.5 is raised to
    // 1, giving 9 * 18 = 162, and 1 * 18 / 36 = 0.5 rounds up to 1.
    EXPECT_EQ(MascotGlyph::pilotWidth({40, 20}), 36);
    EXPECT_EQ(MascotGlyph::pilotWidth({9, 0.5}), 162);  // less than a point high counts as one
    EXPECT_EQ(MascotGlyph::pilotWidth({1, 36}), 1);     // halves round away from zero
    QImage asset(40, 20, QImage::Format_ARGB32_Premultiplied);
    asset.fill(Qt::green);
    const QImage pilot = MascotGlyph::pilotImage(asset, 2);
    EXPECT_EQ(pilot.deviceIndependentSize(), QSizeF(36, 18));
    // At scale 2 the picture is 72 by 36 pixels, so this is its middle.
    EXPECT_EQ(pilot.pixelColor(36, 18), QColor(Qt::green));
    EXPECT_EQ(MascotGlyph::pilotImage(std::nullopt), MascotGlyph::image(Mood::protected_));
}

TEST(MascotGlyph, SurgeBadgeIsAWhiteArrowOnRedPink) {
    if (!KitResources::folder("Symbols")) GTEST_SKIP() << "the kit's symbols are not in the build (scripts/setup)";
    const QImage badge = MascotGlyph::surgeImage(4);
    ASSERT_FALSE(badge.isNull());
    const QPointF centre(badge.width() / 2.0, badge.height() / 2.0);
    // The arrow's shaft runs up the middle; the disc's edge is red-pink.
    EXPECT_EQ(badge.pixelColor(centre.toPoint()).rgb(), QColor(Qt::white).rgb());
    // On the centre column, 15 percent down from the top: above the arrow but still on the disc.
    const QColor rim = badge.pixelColor(QPoint(static_cast<int>(centre.x()), static_cast<int>(0.15 * badge.height())));
    EXPECT_EQ(rim.rgb(), MascotGlyph::blockedRed.rgb());
}

// QML names moods by text: every mood's name reads back as that mood, and no other text does.
TEST(MascotGlyph, EveryMoodsNameReadsBackAsIt) {
    for (const Mood mood : {Mood::protected_, Mood::observing, Mood::lockdown, Mood::killSwitch})
        EXPECT_EQ(MascotGlyph::moodNamed(MascotGlyph::moodName(mood)), mood);
    // There is a blocked picture, but it is a variant of the protected head and not a mood.
    EXPECT_EQ(MascotGlyph::moodNamed("blocked"), std::nullopt);
}

}  // namespace
}  // namespace sentora
