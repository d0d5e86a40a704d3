/*
 * Paints whole globe scenes through a QPainter canvas into PNG files and checks loosely that
 * something was drawn. A test takes a scene from busyScene, changes its frame or overlays, and
 * passes it to picture, which paints, saves and returns the image; coloursAcross then counts the
 * colours in its middle row. The land dots are shared between tests, while the globe cache,
 * scratch and memo are new for each picture. The colour counts are lower bounds: how a picture
 * looks is judged by eye.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include "foundation/RawValue.h"
#include "globe/CountryMarkers.h"
#include "globe/CountryRing.h"
#include "globe/GlobeCache.h"
#include "globe/GlobeOverlays.h"
#include "globe/GlobeSamples.h"
#include "globe/LandDots.h"
#include "globe/PaintMemo.h"
#include "globe/PainterCanvas.h"
#include "globe/SoftRaster.h"
#include "kit/Flags.h"
#include "kit/SymbolArtwork.h"
#include "support/TestPaths.h"

// Pictures of the globe renderer drawn offscreen, one for each theme and state worth seeing, in
// build/screenshots/globe/ to be looked at.
namespace sentora {
namespace {

using Kind = tolva::ArcStyle::Kind;

const LandDots& land() {
    static const LandDots dots =
        LandDots::read(std::string(TOLVA_TEST_FIXTURES) + "/../../Sentora/Resources/LandDots.json");
    return dots;
}

// Goes by the place of the executable, not the working directory. A folder that cannot be made
// shows up as a failed save in picture.
QString folder() {
    const QString path = QCoreApplication::applicationDirPath() + "/../screenshots/globe";
    QDir().mkpath(path);
    return path;
}

// The frame's 960 by 640 points must match the size in picture, and its centre (480, 320) is
// written out in the hover test.
struct Scene {
    GlobeRenderer frame = GlobeSamples::frame(960, 640);
    GlobeOverlays overlays;
};

// Draws the scene on a dark window background and checks that it shows a globe, not nothing.
QImage picture(const Scene& scene, const QString& name, double pixelRatio = 1) {
    const QSize size(960, 640);
    // At a ratio of 2 the image has 1920 by 1280 pixels, but the painter still works in 960 by 640
    // points, so the scene needs no change.
    QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(QColor(12, 10, 16));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Declared before the canvas, which is given their addresses, so that they outlive it.
    SoftRaster::Scratch scratch;
    PaintMemo memo;
    PainterCanvas canvas(painter, &scratch, &memo);
    GlobeCache cache(land());
    scene.overlays.draw(canvas, scene.frame, cache);
    painter.end();
    EXPECT_TRUE(image.save(folder() + "/" + name + ".png")) << name.toStdString();
    return image;
}

// Distinct colours in a band across the globe: a blank or flat disc has few.
std::size_t coloursAcross(const QImage& image) {
    std::set<QRgb> colours;
    const int y = image.height() / 2;
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours.size();
}

// Needs at least seven arcs, because indexes up to 6 are written. Arcs 1, 3, 4 and 6 are all of
// the allowed style in spread.
Scene busyScene(std::size_t arcs) {
    Scene scene;
    scene.frame.arcs = GlobeSamples::spread(arcs);
    scene.frame.arcs[3].logo = GlobeSamples::swatch(QColor(250, 250, 250));
    scene.frame.arcs[4].appIcon = GlobeSamples::swatch(QColor(90, 200, 120));
    scene.frame.arcs[6].capture.microphone = true;
    scene.frame.selected = scene.frame.arcs[1].id;
    scene.frame.arcs[1].label = "Brand 1 · Firefox";
    scene.frame.liveRates = [](const HostKey& key) -> std::optional<LiveRate> {
        // Derives a steady rate from the length of the host name. For the names spread makes, a
        // one-digit index gives 13 characters and n = 2 (10,000 in, 1,000 out), two digits give 14
        // and n = 1 (1,000 in, 100 out), and three digits give 15 and n = 0, no rate.
        const auto n = key.remote.size() * 7919 % 5;
        if (n == 0) return std::nullopt;
        return LiveRate{std::pow(10.0, 2 + static_cast<double>(n)), std::pow(10.0, 1 + static_cast<double>(n))};
    };
    scene.frame.symbols = [](std::string_view symbol, const QColor& colour, int pixels) {
        return SymbolArtwork::bundled().render(symbol, pixels, colour, colour);
    };
    return scene;
}

// The shares add up to 1, and DE must stay second: the hover test aims at slice 1 and expects that
// code.
std::vector<GlobeRenderer::RingSlice> sampleRing() {
    return GlobeRenderer::layoutRing({
        {"US", 0.34, 340'000, GlobePalette::ring[0]},
        {"DE", 0.22, 220'000, GlobePalette::ring[1]},
        {"IE", 0.14, 140'000, GlobePalette::surge},
        {"NL", 0.1, 100'000, GlobePalette::ring[3]},
        {"JP", 0.06, 60'000, GlobePalette::ring[4]},
        {"SG", 0.04, 40'000, GlobePalette::ring[5]},
        {"", 0.1, 100'000, GlobePalette::otherSlice},
    });
}

TEST(GlobePictures, EachThemeDrawsTheWholeGlobe) {
    struct Look {
        const char* name;
        GlobeTheme theme;
    };
    std::vector<Look> looks;
    for (const auto level : tolva::allCases<tolva::SecurityLevel>()) {
        looks.push_back({tolva::rawValue(level).data(), GlobeTheme::of(level)});
    }
    looks.push_back({"killSwitch", GlobeTheme::killSwitch});
    for (const auto& look : looks) {
        Scene scene = busyScene(24);
        scene.frame.theme = look.theme;
        scene.frame.ring = sampleRing();
        const QImage image = picture(scene, QStringLiteral("theme-") + look.name);
        EXPECT_GT(coloursAcross(image), 100u) << look.name;
        const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_NE(centre, QColor(12, 10, 16)) << look.name;
    }
}

TEST(GlobePictures, TheNightSideWithMoons) {
    Scene scene = busyScene(30);
    scene.frame.sun = tolva::Coord{20, 95};  // dusk over Europe, night over the Americas
    scene.frame.liveRates = [](const HostKey&) { return LiveRate{2'000, 500}; };
    const QImage image = picture(scene, "night");
    // West of the centre lies in the night: its land is dimmer than the day side's.
    EXPECT_GT(coloursAcross(image), 100u);
}

TEST(GlobePictures, TwoHundredEightyArcsWithFortyPins) {
    Scene scene = busyScene(280);
    scene.frame.ring = sampleRing();
    EXPECT_GT(coloursAcross(picture(scene, "arcs-280")), 200u);
    picture(scene, "arcs-280@2x", 2);
}

TEST(GlobePictures, PinsUpClose) {
    Scene scene = busyScene(40);
    // A radius of 268.8 becomes 591.36, more than the 577 points from the centre to a corner, so
    // the globe fills the picture.
    scene.frame.ortho.radius *= 2.2;  // zoomed in
    scene.frame.ortho.lat0 = 0.6;
    scene.frame.ortho.lon0 = -0.2;
    EXPECT_GT(coloursAcross(picture(scene, "pins")), 100u);
}

TEST(GlobePictures, TheRingWithAHoveredSliceAndMarkers) {
    Scene scene = busyScene(40);
    scene.frame.ring = sampleRing();
    scene.frame.highlightCountry = "DE";
    const tolva::Locale english("en");
    Flags flags;
    scene.overlays.flags = [&flags](const std::string& code) { return flags.image(QString::fromStdString(code)); };
    scene.overlays.locale = english;
    const double ringRadius = scene.frame.ortho.radius + GlobeRenderer::ringGap;
    const double angle = (scene.frame.ring[1].start + scene.frame.ring[1].end) / 2 * M_PI / 180;
    // Slice angles are degrees clockwise from the top, hence sine for x and minus cosine for y.
    // The middle of the slice keeps the pointer away from its edges.
    const QPointF pointer(480 + std::sin(angle) * ringRadius, 320 - std::cos(angle) * ringRadius);
    scene.overlays.hover = CountryRing::hover(scene.frame, pointer);
    ASSERT_TRUE(scene.overlays.hover);
    EXPECT_EQ(scene.overlays.hover->code, "DE");
    CountryTally ireland{"IE", "Ireland", 120, 0, 53.3, -6.3, tolva::UploadSurge{25'000'000, {}}};
    CountryTally france{"FR", "France", 12'000, 0, 46.6, 2.4, {}};
    CountryTally britain{"GB", "United Kingdom", 300, 0, 52.5, -1.5, tolva::UploadSurge{8'000'000, {}}};
    scene.overlays.markers = CountryMarkers::place(std::vector{ireland, france, britain}, scene.frame.ortho, english);
    ASSERT_EQ(scene.overlays.markers.size(), 3u);
    EXPECT_GT(coloursAcross(picture(scene, "ring-hover")), 100u);
}

}  // namespace
}  // namespace sentora
