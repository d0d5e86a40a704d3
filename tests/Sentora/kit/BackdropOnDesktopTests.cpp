#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

#include "kit/BackdropDrawing.h"
#include "support/QmlScene.h"

namespace sentora {

class BackdropDrawingTestPeer {
public:
    static int picturesPainted(const BackdropDrawing& backdrop) { return backdrop.picturesPainted_; }
    static std::vector<QRectF> holes(const BackdropDrawing& backdrop) { return backdrop.holes_; }
};

namespace {

using testing::ceilingMs;

// The backdrop as Qt Quick's shapes drew it before it was one painted picture: the vertical
// gradient, the two radial glows as shape fills and the corners as an antialiased border.
constexpr const char* shapesBackdrop = R"(
    component ShapesBackdrop: Item {
        id: shapes
        property string level: "home"
        property bool alert: false
        property real radius: 0
        property color surround: "transparent"
        readonly property modeColors colors: Backdrops.colors(level, alert)
        readonly property var whole: [Qt.point(0, 0), Qt.point(width, 0), Qt.point(width, height),
                                      Qt.point(0, height), Qt.point(0, 0)]
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: shapes.colors.top }
                GradientStop { position: 1; color: Theme.backdropBase }
            }
        }
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1; strokeColor: "transparent"
                PathPolyline { path: shapes.whole }
                fillGradient: RadialGradient {
                    centerX: 0.62 * shapes.width; centerY: 0; centerRadius: 820; focalX: centerX; focalY: centerY
                    GradientStop { position: 0; color: Qt.rgba(shapes.colors.glow.r, shapes.colors.glow.g, shapes.colors.glow.b, 0.95) }
                    GradientStop { position: 1; color: Qt.rgba(shapes.colors.glow.r, shapes.colors.glow.g, shapes.colors.glow.b, 0) }
                }
            }
            ShapePath {
                strokeWidth: -1; strokeColor: "transparent"
                PathPolyline { path: shapes.whole }
                fillGradient: RadialGradient {
                    centerX: 0.15 * shapes.width; centerY: shapes.height; centerRadius: 600; focalX: centerX; focalY: centerY
                    GradientStop { position: 0; color: Qt.rgba(shapes.colors.spark.r, shapes.colors.spark.g, shapes.colors.spark.b, 0.18) }
                    GradientStop { position: 1; color: Qt.rgba(shapes.colors.spark.r, shapes.colors.spark.g, shapes.colors.spark.b, 0) }
                }
            }
        }
        Rectangle {
            visible: shapes.radius > 0
            anchors.fill: parent
            anchors.margins: -shapes.radius
            radius: 2 * shapes.radius
            color: "transparent"
            border.width: shapes.radius
            border.color: shapes.surround
            antialiasing: true
        }
    }
)";

// A window holding the shapes' backdrop beside `body`, large enough for a main pane.
class Scene {
public:
    explicit Scene(const QByteArray& body) : scene_(QByteArray(shapesBackdrop) + body) {
        if (!scene_.ready()) return;
        scene_.window().resize(900, 640);
        EXPECT_TRUE(QTest::qWaitFor([this] { return scene_.window().contentItem()->height() == 640; }, ceilingMs));
    }

    bool ready() const { return scene_.ready(); }
    QQuickItem* item(const char* name) const { return scene_.item(name); }
    // The drawing inside the Backdrop named "backdrop".
    BackdropDrawing* backdrop() const {
        auto* holder = item("backdrop");
        return holder ? holder->findChild<BackdropDrawing*>() : nullptr;
    }
    // A frame drawn now, and what it shows of `name`.
    QImage picture(const char* name) const {
        const QImage window = scene_.window().grabWindow();
        auto* shown = item(name);
        return shown ? window.copy(shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height())).toRect())
                     : QImage();
    }

private:
    testing::QmlScene scene_;
};

struct Difference {
    int most = 0;
    double mean = 0;
    // Of the pixels, how many differ by more than 3 levels.
    double shareOverFew = 0;
};

Difference between(const QImage& one, const QImage& other) {
    Difference difference;
    if (one.size() != other.size() || one.isNull()) return {255, 255, 1};
    double sum = 0;
    qsizetype overFew = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            const int step =
                std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            difference.most = std::max(difference.most, step);
            sum += step;
            overFew += step > 3;
        }
    }
    const double pixels = static_cast<double>(one.width()) * one.height();
    difference.mean = sum / pixels;
    difference.shareOverFew = static_cast<double>(overFew) / pixels;
    return difference;
}

void requireDesktop() { ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs under scripts/on-desktop"; }

// The painted picture looks as the shapes it replaces drew: every mode, the kill switch's red,
// a panel smaller than the glows and one wider, and the main pane's cut corners.
TEST(BackdropOnDesktop, ItsPictureMatchesTheShapesItReplaces) {
    requireDesktop();
    struct Case {
        const char* name;
        const char* settings;
        QSize size;
    };
    const Case cases[] = {
        {"home", "level: 'home'", {420, 300}},
        {"coffee shop", "level: 'coffeeShop'", {420, 300}},
        {"kill switch", "level: 'work'; alert: true", {420, 300}},
        {"wide pane with corners", "level: 'work'; radius: 24; surround: Theme.windowFill", {880, 300}},
        {"small panel", "level: 'coffeeShop'", {160, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray size =
            "width: " + QByteArray::number(c.size.width()) + "; height: " + QByteArray::number(c.size.height()) + "; ";
        Scene scene("ShapesBackdrop { objectName: 'shapes'; x: 10; y: 10; " + size + c.settings +
                    " }\nBackdrop { objectName: 'painted'; x: 10; y: 336; " + size + c.settings + " }");
        ASSERT_TRUE(scene.ready());
        const auto difference = between(scene.picture("shapes"), scene.picture("painted"));
        // The shapes' blending rounded each layer down, the painter rounds to nearest, and the
        // picture is stretched from fewer pixels; only a few levels apart, nearly everywhere.
        EXPECT_LE(difference.mean, 2.0);
        EXPECT_LE(difference.shareOverFew, 0.001);
        EXPECT_LE(difference.most, 16);
    }
}

constexpr const char* platesOnBackdrop = R"(
    Item {
        objectName: 'page'; x: 20; y: 20; width: 640; height: 420
        Backdrop { objectName: 'backdrop'; anchors.fill: parent; level: 'coffeeShop' }
        Item {
            objectName: 'column'; x: 40; y: 30; width: 400; height: 300
            GlassSurface { objectName: 'plate'; width: 400; height: 140; overBackdrop: true }
            GlassSurface { objectName: 'blended'; y: 160; width: 400; height: 140 }
        }
    }
)";

// A plate drawn opaque over the backdrop's picture shows what the blended plate shows, and the
// backdrop leaves a hole only inside the plate shown whole; hidden, faded or moved, it follows.
TEST(BackdropOnDesktop, LeavesHolesUnderOpaquePlatesOnly) {
    requireDesktop();
    Scene scene(platesOnBackdrop);
    auto* backdrop = scene.ready() ? scene.backdrop() : nullptr;
    ASSERT_NE(backdrop, nullptr);
    auto* plate = scene.item("plate");
    auto* blended = scene.item("blended");
    const auto holeRect = [&] {
        scene.picture("page");
        const auto holes = BackdropDrawingTestPeer::holes(*backdrop);
        return holes.size() == 1 ? holes.front() : QRectF();
    };
    QRectF hole;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(hole = holeRect()).isEmpty(); }, ceilingMs))
        << "no hole under the plate";
    const QRectF plateOnBackdrop = plate->mapRectToItem(backdrop, QRectF(0, 0, plate->width(), plate->height()));
    EXPECT_TRUE(plateOnBackdrop.contains(hole));
    EXPECT_GT(hole.width() * hole.height(), 0.5 * plateOnBackdrop.width() * plateOnBackdrop.height());

    // Both plates lie on the same colours of the backdrop once the blended one takes the
    // opaque one's place: the tint read the backdrop's picture where it lies.
    const QImage opaque = scene.picture("plate");
    plate->setVisible(false);
    blended->setY(0);
    const QImage drawnBlended = scene.picture("blended");
    const auto difference = between(opaque, drawnBlended);
    EXPECT_LE(difference.most, 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return holeRect().isEmpty(); }, ceilingMs)) << "hole left under a hidden plate";

    blended->setY(160);
    plate->setVisible(true);
    plate->setOpacity(0.5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return holeRect().isEmpty(); }, ceilingMs)) << "hole under a fading plate";
    plate->setOpacity(1);
    scene.item("column")->setY(60);
    const QRectF before = hole;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(hole = holeRect()).isEmpty(); }, ceilingMs));
    EXPECT_EQ(hole, before.translated(0, 30)) << "the hole moves with its plate";
}

// The picture is painted once and again only for a new size or colour: the plates over it
// moving, coming and going cost no painting.
TEST(BackdropOnDesktop, PaintsItsPictureOnlyWhenSizeOrColoursChange) {
    requireDesktop();
    Scene scene(platesOnBackdrop);
    auto* backdrop = scene.ready() ? scene.backdrop() : nullptr;
    ASSERT_NE(backdrop, nullptr);
    scene.picture("page");
    const int first = BackdropDrawingTestPeer::picturesPainted(*backdrop);
    EXPECT_EQ(first, 1);
    for (int frame = 0; frame < 4; ++frame) {
        scene.item("column")->setY(30 + 10 * frame);
        scene.item("blended")->setVisible(frame % 2 == 0);
        scene.picture("page");
    }
    EXPECT_EQ(BackdropDrawingTestPeer::picturesPainted(*backdrop), first);

    scene.item("backdrop")->setProperty("level", "work");
    scene.picture("page");
    EXPECT_EQ(BackdropDrawingTestPeer::picturesPainted(*backdrop), first + 1);
    scene.item("page")->setWidth(600);
    scene.picture("page");
    EXPECT_EQ(BackdropDrawingTestPeer::picturesPainted(*backdrop), first + 2);
}

}  // namespace
}  // namespace sentora
