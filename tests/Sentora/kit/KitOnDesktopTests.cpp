#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "kit/BandedDrawing.h"
#include "kit/KitResources.h"
#include "kit/PlateDrawing.h"
#include "kit/WindowTextures.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::QmlScene;

// How much of an item's area differs clearly from the window's fill behind it.
double drawnShare(const QImage& picture, const QColor& fill) {
    if (picture.isNull()) return 0;
    qsizetype drawn = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            const int difference = std::max({std::abs(pixel.red() - fill.red()), std::abs(pixel.green() - fill.green()),
                                             std::abs(pixel.blue() - fill.blue())});
            if (difference > 12) ++drawn;
        }
    }
    return static_cast<double>(drawn) / (static_cast<double>(picture.width()) * picture.height());
}

struct Component {
    const char* name;
    const char* qml;
};

// Every component of the kit in one of its states, each named "c".
const Component components[] = {
    {"FakeIcon", "FakeIcon { symbol: 'wifi'; size: 44 }"},
    {"FakeIcon circle", "FakeIcon { symbol: 'wifi'; size: 20; shape: 'circle' }"},
    {"KillSwitchOrb off", "KillSwitchOrb { size: 36 }"},
    {"KillSwitchOrb on", "KillSwitchOrb { size: 36; on: true }"},
    {"GlassSurface", "GlassSurface { width: 120; height: 60 }"},
    {"Card", "Card { width: 200; CardTitle { text: 'Title'; symbol: 'wifi' } }"},
    {"ActionButton", "ActionButton { text: 'Allow' }"},
    {"ActionButton secondary", "ActionButton { text: 'Allow'; primary: false }"},
    {"ConfirmButton", "ConfirmButton { text: 'Forget'; question: 'Forget?'; confirm: 'Forget' }"},
    {"KestSwitch", "KestSwitch { text: 'Block'; checked: true }"},
    {"SwitchDrawing", "SwitchDrawing { on: false }"},
    {"PillPicker", "PillPicker { selection: 1; options: [{ value: 1, title: 'Day' }, { value: 7, title: 'Week' }] }"},
    {"EmptyState", "EmptyState { width: 400; height: 300; symbol: 'network'; title: 'Nothing'; message: 'Yet.' }"},
    {"GlassCard", "GlassCard { width: 300; icon: 'wifi'; title: 'Wi-Fi'; subtitle: 'Guarded' }"},
    {"GlassIcon", "GlassIcon { symbol: 'brain'; size: 32 }"},
    {"GlowOutline active", "GlowOutline { active: true; Item { width: 120; height: 40 } }"},
    {"GlowOutline quiet", "GlowOutline { Item { width: 120; height: 40 } }"},
    {"GlowButton", "GlowButton { title: 'Ask'; symbol: 'sparkles' }"},
    {"GlowButton lit", "GlowButton { title: 'Ask'; symbol: 'sparkles'; highlighted: true }"},
    {"Chip", "Chip { title: 'New'; symbol: 'chevron.right' }"},
    {"FeatureCard", "FeatureCard { width: 260; symbol: 'brain'; title: 'Autopilot'; text: 'Learns.'; tag: 'Soon' }"},
    {"MascotOrb", "MascotOrb { size: 80; image: 'qrc:/qt/qml/Sentora/Resources/sentora.svg' }"},
    {"FlagView", "FlagView { country: 'de'; flagHeight: 24 }"},
    {"LocationLabel", "LocationLabel { city: 'Berlin'; country: 'de'; unknown: '?' }"},
    {"Symbol", "Symbol { symbol: 'wifi'; pointSize: 22 }"},
    {"Backdrop", "Backdrop { width: 200; height: 120; level: 'coffeeShop' }"},
    {"Backdrop kill switch", "Backdrop { width: 200; height: 120; alert: true }"},
    {"ModePanelBackground", "Item { width: 200; height: 120; ModePanelBackground { level: 'agent' } }"},
    {"SheetGradient", "Item { width: 200; height: 120; SheetGradient {} }"},
    {"MatteGlowIcon off", "MatteGlowIcon { symbol: 'gamecontroller'; size: 36 }"},
    {"MatteGlowIcon on", "MatteGlowIcon { symbol: 'gamecontroller'; size: 36; on: true; color: GlowColors.amber }"},
    {"SidebarItem", "SidebarItem { width: 220; title: 'Home'; symbol: 'house.fill'; badge: '3' }"},
    {"SidebarItem selected", "SidebarItem { width: 220; title: 'Rules'; symbol: 'list.bullet'; selected: true }"},
    {"PopUpDrawing", "PopUpDrawing { width: 160; title: 'Alert'; symbol: 'bell' }"},
    {"StatTile",
     "StatTile { width: 220; value: '42'; label: 'Blocked'; symbol: 'hand.raised.fill'; series: [1, 4, 2, 8] }"},
    {"StatTile flat", "StatTile { width: 220; value: '0'; label: 'Asked'; series: [] }"},
    {"TrendLine", "TrendLine { width: 120; height: 28; values: [3, 1, 4, 1, 5] }"},
    {"StatusChipLabel", "StatusChipLabel { symbol: 'checkmark.shield.fill'; title: 'Protected' }"},
    {"StatusChipLabel compact", "StatusChipLabel { symbol: 'wifi'; title: 'Wi-Fi'; compact: true }"},
    {"VerdictCapsule", "VerdictCapsule { kind: 'blocked' }"},
};

// A component that draws nothing (a missing file, a broken binding, an effect that failed) leaves
// its area the window's fill; in every look the kit offers, each draws something. CTest runs this
// once more on Qt's software renderer, which draws no effects.
TEST(KitComponentsOnDesktop, EveryComponentDrawsInEachLook) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop";
    // Symbols and flags draw from files that scripts/setup fetches; without them those
    // components rightly draw nothing.
    for (const char* files : {"Symbols", "Flags"}) {
        if (!KitResources::folder(files))
            GTEST_SKIP() << "the kit's " << files << " are not in the build (scripts/setup fetches them)";
    }
    for (const char* look : {"", "reduce-transparency,increase-contrast,reduce-motion"}) {
        setenv("SENTORA_ACCESSIBILITY", look, 1);
        for (const auto& component : components) {
            QByteArray qml(component.qml);
            qml.insert(qml.indexOf('{') + 1, " objectName: 'c'; x: 40; y: 40; ");
            QmlScene scene(qml);
            ASSERT_TRUE(scene.ready()) << component.name;
            auto* item = scene.item("c");
            ASSERT_NE(item, nullptr) << component.name;
            const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
            ASSERT_FALSE(area.isEmpty()) << component.name << " takes no room";
            const QImage picture = scene.window().grabWindow().copy(area);
            EXPECT_GT(drawnShare(picture, QColor(8, 7, 11)), 0.02) << component.name << " in look '" << look << "'";
        }
    }
    unsetenv("SENTORA_ACCESSIBILITY");
}

// Two plates alike and one of another look, each on the window's even fill.
constexpr auto plates = R"(
    PlateDrawing { objectName: 'a'; x: 20; y: 20; width: 140; height: 90 }
    PlateDrawing { objectName: 'b'; x: 200; y: 20; width: 140; height: 90 }
    PlateDrawing { objectName: 'c'; x: 20; y: 160; width: 140; height: 90; radius: 6 }
)";

// What the window shows of `item`; grabbing draws a frame first, so the scene is up to date.
QImage shown(QQuickItem& item) {
    const QRect area = item.mapRectToScene(QRectF(0, 0, item.width(), item.height())).toAlignedRect();
    return item.window()->grabWindow().copy(area);
}

qsizetype texturesOf(QQuickWindow& window) {
    window.grabWindow();
    return WindowTextures::of(window).count();
}

// Shows `window` and waits for its first frame: a window just shown grabs nothing before.
bool shownAndDrawn(QQuickWindow& window) {
    auto frames = std::make_shared<std::atomic<int>>(0);  // counted on the render thread
    const auto counting = QObject::connect(&window, &QQuickWindow::frameSwapped, [frames] { ++*frames; });
    window.show();
    const bool drawn = QTest::qWaitFor([&] { return *frames > 0; }, testing::ceilingMs);
    QObject::disconnect(counting);
    return drawn;
}

class BandedDrawingOnDesktop : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop"; }
};

TEST_F(BandedDrawingOnDesktop, DrawingsAlikeShareOneTextureUntilTheLastOfThemGoes) {
    QmlScene scene(plates);
    ASSERT_TRUE(scene.ready());
    QQuickItem* a = scene.item("a");
    QQuickItem* b = scene.item("b");
    QQuickItem* c = scene.item("c");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(texturesOf(scene.window()), 2) << "a and b share one, c has its own";
    const QImage picture = shown(*a);
    EXPECT_EQ(shown(*b), picture) << "the shared texture draws both alike";
    EXPECT_NE(shown(*c), picture);

    delete a;
    EXPECT_EQ(texturesOf(scene.window()), 2) << "b still shows the shared one";
    EXPECT_EQ(shown(*b), picture);
    delete b;
    EXPECT_EQ(texturesOf(scene.window()), 1) << "the last of the alike drawings let go of it";
    delete c;
    EXPECT_EQ(texturesOf(scene.window()), 0);
}

TEST_F(BandedDrawingOnDesktop, AWindowWhoseSceneGraphWasTornDownDrawsItsPicturesAgain) {
    QmlScene scene(plates);
    ASSERT_TRUE(scene.ready());
    QQuickWindow& window = scene.window();
    window.setPersistentSceneGraph(false);
    window.setPersistentGraphics(false);
    QQuickItem* b = scene.item("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(texturesOf(window), 2);
    const QImage before = shown(*b);

    std::atomic<int> invalidated = 0;  // emitted on the render thread
    QObject::connect(&window, &QQuickWindow::sceneGraphInvalidated, [&] { ++invalidated; });
    window.hide();
    window.releaseResources();
    ASSERT_TRUE(QTest::qWaitFor([&] { return invalidated > 0; }, testing::ceilingMs)) << "the scene graph was kept";
    EXPECT_EQ(WindowTextures::of(window).count(), 0) << "textures outlived their scene graph";

    ASSERT_TRUE(shownAndDrawn(window));
    EXPECT_EQ(shown(*b), before);
    EXPECT_EQ(texturesOf(window), 2);
}

TEST_F(BandedDrawingOnDesktop, ADrawingMovedToAnotherWindowTakesItsTextureFromThere) {
    QmlScene scene(plates);
    ASSERT_TRUE(scene.ready());
    QQuickItem* a = scene.item("a");
    QQuickItem* b = scene.item("b");
    ASSERT_TRUE(a && b);
    const QImage picture = shown(*a);
    QQuickWindow other;
    other.setColor(scene.window().color());
    other.resize(scene.window().size());
    ASSERT_TRUE(shownAndDrawn(other));

    b->setParentItem(other.contentItem());
    EXPECT_EQ(shown(*b), picture);
    EXPECT_EQ(texturesOf(other), 1);
    EXPECT_EQ(texturesOf(scene.window()), 2) << "a still shows its own window's";
    delete a;
    EXPECT_EQ(texturesOf(scene.window()), 1);
    EXPECT_EQ(shown(*b), picture);
    b->setParentItem(nullptr);
    EXPECT_EQ(texturesOf(other), 0);
    delete b;
}

// The largest step of red, green or blue between two pictures of one size.
int largestStep(const QImage& one, const QImage& other) {
    if (one.size() != other.size() || one.isNull()) return 255;
    int most = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    }
    return most;
}

// A plate told the colour beneath it looks as it does blended over that colour, and it is drawn
// opaque: another colour put beneath no longer shows through its shadow or its fill.
TEST_F(BandedDrawingOnDesktop, ADrawingLaidOverTheColourBeneathLooksTheSameAndIsOpaque) {
    QmlScene scene(R"(
        Rectangle { objectName: 'fill'; width: 400; height: 200; color: Theme.windowFill }
        PlateDrawing { objectName: 'blended'; x: 20; y: 20; width: 140; height: 120 }
        PlateDrawing { objectName: 'opaque'; x: 200; y: 20; width: 140; height: 120; beneath: Theme.windowFill }
    )");
    ASSERT_TRUE(scene.ready());
    QQuickItem* blended = scene.item("blended");
    QQuickItem* opaque = scene.item("opaque");
    ASSERT_TRUE(blended && opaque);
    // The plate and the inner part of its shadow's reach, where both drawings hold colour.
    const auto plateAndShadow = [](QQuickItem& item) {
        const double inset = PlateDrawing::margin() - 8;
        const QRectF area = QRectF(0, 0, item.width(), item.height()).adjusted(inset, inset, -inset, -inset);
        return item.window()->grabWindow().copy(item.mapRectToScene(area).toAlignedRect());
    };
    const QImage laidOver = plateAndShadow(*opaque);
    // The painter rounds where the renderer's blending truncates.
    EXPECT_LE(largestStep(plateAndShadow(*blended), laidOver), 1);

    scene.item("fill")->setProperty("color", QColor(Qt::red));
    EXPECT_EQ(plateAndShadow(*opaque), laidOver);
    EXPECT_GT(largestStep(plateAndShadow(*blended), laidOver), 100) << "the blended plate shows the red";
}

// Sampled unsmoothed on whole pixels, a drawing shows its picture as painted, pixel for pixel; moved
// a fraction of a pixel, by its own place or an ancestor's, it smooths the picture over the
// pixels it straddles (unsmoothed, it would show the same pixels as before), and moved back it
// shows them again.
TEST_F(BandedDrawingOnDesktop, ADrawingSmoothsItsPictureOnlyBetweenPixels) {
    QmlScene scene(R"(
        Item {
            objectName: 'holder'; x: 20; y: 20; width: 200; height: 160
            PlateDrawing { objectName: 'plate'; width: 140; height: 120 }
        }
    )");
    ASSERT_TRUE(scene.ready());
    QQuickItem* holder = scene.item("holder");
    auto* plate = qobject_cast<BandedDrawing*>(scene.item("plate"));
    ASSERT_TRUE(holder && plate);
    const QRect area(0, 0, 240, 200);
    // A drawing's place is checked before each frame: one is drawn before the grab.
    const auto shownArea = [&] {
        QQuickWindow& window = scene.window();
        auto frames = std::make_shared<std::atomic<int>>(0);  // counted on the render thread
        const auto counting = QObject::connect(&window, &QQuickWindow::frameSwapped, [frames] { ++*frames; });
        window.update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return *frames > 0; }, testing::ceilingMs));
        QObject::disconnect(counting);
        return window.grabWindow().copy(area);
    };

    QImage painted(area.size(), QImage::Format_RGB32);
    painted.fill(scene.window().color());
    QPainter(&painted).drawImage(QPoint(20, 20), plate->picture());
    const QImage onPixels = shownArea();
    // The painter rounds where the renderer's blending truncates.
    EXPECT_LE(largestStep(onPixels.convertToFormat(QImage::Format_RGB32), painted), 1);

    struct Move {
        const char* what;
        QQuickItem* item;
        QPointF to;
    };
    for (const Move& move : {Move{"the drawing", plate, {0.25, 0}}, Move{"its ancestor", holder, {20, 20.25}}}) {
        const QPointF from = move.item->position();
        move.item->setPosition(move.to);
        // Unsmoothed, a quarter pixel off would sample the very texels it did on whole pixels.
        EXPECT_GT(largestStep(shownArea(), onPixels), 2) << move.what << " moved a quarter pixel, and no smoothing";
        move.item->setPosition(from);
        EXPECT_EQ(shownArea(), onPixels) << move.what << " moved back";
    }
}

}  // namespace
}  // namespace sentora
