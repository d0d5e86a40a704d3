#include <gtest/gtest.h>

#include <QPixmap>

#include "logos/LogoFetcher.h"
#include "logos/LogoImage.h"
#include "support/PaintedItem.h"
#include "system/AppIconSource.h"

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

class NoFetcher final : public LogoFetcher {
public:
    void fetch(const QUrl&, Completion done) override { done(std::nullopt); }
};

// Every program's icon is a white square.
class WhiteIcons final : public AppIconSource {
public:
    QIcon icon(const std::string&) override {
        QPixmap pixmap(64, 64);
        pixmap.fill(Qt::white);
        return QIcon(pixmap);
    }
};

// Alpha summed over the rows `from`…`to` (inclusive) of `image`.
int lightInRows(const QImage& image, int from, int to) {
    int light = 0;
    for (int y = from; y <= to; ++y) {
        for (int x = 0; x < image.width(); ++x) light += qAlpha(image.pixel(x, y));
    }
    return light;
}

// An app's icon casts its shadow down, in the shadow's colour, inside the room the item keeps
// round the icon; the icon itself keeps its size and place within that room.
TEST(LogoImage, AShadowedIconFallsOnItsShadowInsideItsMargin) {
    LogoStore store(std::make_unique<NoFetcher>(), std::nullopt, std::make_unique<WhiteIcons>());
    LogoImage image;
    image.setStore(&store);
    image.setAppPath("/usr/bin/curl");
    EXPECT_EQ(image.margin(), 0) << "no room kept without a shadow";
    image.setSize({20, 20});
    EXPECT_EQ(painted(image).pixel(0, 0), qRgba(255, 255, 255, 255)) << "the icon fills the item";

    image.setProperty("shadowColor", QColor(255, 0, 0, 160));
    image.setProperty("shadowRadius", 4.0);
    image.setProperty("shadowOffset", QPointF(0, 3));
    ASSERT_EQ(image.margin(), 7);
    image.setSize({20 + 14, 20 + 14});
    const QImage shadowed = painted(image);
    EXPECT_EQ(shadowed.pixel(7, 7), qRgba(255, 255, 255, 255)) << "the icon's corner, where it was";
    EXPECT_EQ(shadowed.pixel(26, 26), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(shadowed.pixel(16, 5)), 0) << "above the icon, less than the offset from it: clear";
    const QColor below = shadowed.pixelColor(16, 30);
    EXPECT_GT(below.alpha(), 40);
    EXPECT_EQ(below.green(), 0) << "the shadow's red";
    EXPECT_GT(lightInRows(shadowed, 27, 33), 3 * lightInRows(shadowed, 0, 6));
}

}  // namespace
}  // namespace sentora
