#include <gtest/gtest.h>

#include "logos/LogoImage.h"

namespace sentora {
namespace {

// A logo is never stretched: wide and tall pictures keep their proportions, centred in the box.
TEST(LogoImage, FitsAPictureInsideItsBoxKeepingItsProportions) {
    const QRectF box(3, 3, 38, 38);
    const struct {
        const char* name;
        QSizeF picture;
        QRectF expected;
    } cases[] = {
        {"square", {180, 180}, box},
        {"wide", {200, 100}, {3, 12.5, 38, 19}},
        {"tall", {64, 128}, {12.5, 3, 19, 38}},
        {"no picture", {}, box},
    };
    for (const auto& [name, picture, expected] : cases) {
        SCOPED_TRACE(name);
        const QRectF fitted = fittedRect(picture, box);
        EXPECT_DOUBLE_EQ(fitted.x(), expected.x());
        EXPECT_DOUBLE_EQ(fitted.y(), expected.y());
        EXPECT_DOUBLE_EQ(fitted.width(), expected.width());
        EXPECT_DOUBLE_EQ(fitted.height(), expected.height());
    }
}

}  // namespace
}  // namespace sentora
