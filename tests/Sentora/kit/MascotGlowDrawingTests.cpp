/*
 * Paints the mascot drawing off screen twice, before and after a glow colour is set, and compares
 * the two images. The measure is the summed alpha in the border that the drawing's margin adds
 * round the picture: zero at first, positive with the glow, while the centre pixel stays the same.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "kit/MascotGlowDrawing.h"
#include "kit/Theme.h"
#include "support/PaintedItem.h"

namespace sentora {
namespace {

// How much light lies outside the picture's frame.
int lightOutside(const QImage& image, int margin) {
    const QRect frame = image.rect().adjusted(margin, margin, -margin, -margin);
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (!frame.contains(x, y)) light += qAlpha(image.pixel(x, y));
        }
    }
    return light;
}

TEST(MascotGlowDrawing, TheGlowReachesBeyondThePictureInItsColour) {
    MascotGlowDrawing drawing;
    drawing.setPicture("Mascot");
    drawing.setGlowRadius(6);
    const int margin = static_cast<int>(drawing.margin());
    // The margin is added on both sides, so cutting it off again in lightOutside leaves exactly
    // the 30 by 30 picture.
    drawing.setSize({30.0 + 2 * margin, 30.0 + 2 * margin});

    const QImage plain = painted(drawing);
    EXPECT_EQ(lightOutside(plain, margin), 0) << "a clear glow draws nothing round the picture";
    const QPoint centre(plain.width() / 2, plain.height() / 2);
    EXPECT_EQ(qAlpha(plain.pixel(centre)), 255) << "the picture itself";

    drawing.setGlowColor(theme::withOpacity(theme::accent, 0.6));
    const QImage glowing = painted(drawing);
    EXPECT_GT(lightOutside(glowing, margin), 0);
    EXPECT_EQ(glowing.pixel(centre), plain.pixel(centre)) << "the glow lies beneath the picture";
    // Left of the picture, level with its middle, the glow is the accent's violet.
    const QColor beside = glowing.pixelColor(margin - 1, centre.y());
    EXPECT_GT(beside.alpha(), 0);
    // Comparing channels holds however faint the glow is here.
    EXPECT_GT(beside.blue(), beside.green());
}

}  // namespace
}  // namespace sentora
