#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "mascot/MascotView.h"
#include "support/ModelFixture.h"
#include "support/QmlScene.h"

namespace sentora {
namespace {

using testing::QmlScene;

// Pixels of `area` that differ from the window's fill.
int drawnPixels(const QImage& image, QRect area, QColor fill) {
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - fill.red()) + std::abs(pixel.green() - fill.green()) +
                    std::abs(pixel.blue() - fill.blue()) >
                24) {
                ++drawn;
            }
        }
    }
    return drawn;
}

QRect areaOf(const QQuickItem& item) { return item.mapRectToScene(item.boundingRect()).toRect(); }

MascotView* figureIn(QQuickItem* stage) {
    const auto views = stage->findChildren<MascotView*>();
    return views.isEmpty() ? nullptr : views.front();
}

TEST(MascotOnDesktop, FiguresAndFlatPicturesDrawAndTwoFiguresMoveApart) {
    ModelFixture fixture;
    AppModel& model = fixture.make();
    QmlScene scene(
        "Row {\n"
        "  MascotStage { objectName: 'first'; connections: model.connections; scheduler: model.scheduler; size: 100; "
        "image: 'MascotAllGood' }\n"
        "  MascotStage { objectName: 'second'; connections: model.connections; scheduler: model.scheduler; size: 100; "
        "image: 'MascotAllGood' }\n"
        "  MascotStage { objectName: 'flat'; connections: model.connections; scheduler: model.scheduler; size: 100; "
        "image: 'MascotThreats' }\n"
        "}",
        {{"model", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.ready());
    QQuickItem* first = scene.item("first");
    QQuickItem* second = scene.item("second");
    QQuickItem* flat = scene.item("flat");
    ASSERT_TRUE(first && second && flat);

    // Both figures load and play their entrance on the manual clock.
    fixture.scheduler.advance(0.01);
    MascotView* one = figureIn(first);
    MascotView* other = figureIn(second);
    ASSERT_TRUE(one && other);
    ASSERT_TRUE(one->loaded());
    fixture.scheduler.advance(2);
    EXPECT_EQ(one->bodyPosition(), QVector3D());

    QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, areaOf(*one).center());
    fixture.scheduler.advance(0.25);
    EXPECT_GT(one->stagePosition().y(), 0.5f);
    EXPECT_EQ(other->stagePosition(), QVector3D());
    fixture.scheduler.advance(2);

    // Wait for a frame that shows the settled scene, then look at it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return drawnPixels(scene.window().grabWindow(), areaOf(*second), QColor(8, 7, 11)) > 1500; },
        testing::ceilingMs));
    const QImage frame = scene.window().grabWindow();
    EXPECT_GT(drawnPixels(frame, areaOf(*first), QColor(8, 7, 11)), 1500);
    EXPECT_GT(drawnPixels(frame, areaOf(*flat), QColor(8, 7, 11)), 1500);
    EXPECT_EQ(figureIn(flat), nullptr);
}

// A flat picture asks a layout for the square it is given; its shadow falls below it, outside
// that square, onto what lies beneath.
TEST(MascotOnDesktop, AFlatPictureTakesItsSquareAndCastsItsShadowBelowIt) {
    QmlScene scene("MascotPicture { objectName: 'picture'; y: 20; height: 56; picture: 'MascotUSB' }");
    ASSERT_TRUE(scene.ready());
    QQuickItem* picture = scene.item("picture");
    ASSERT_NE(picture, nullptr);
    // What layouts size it by: the shadow's room takes none.
    EXPECT_EQ(picture->implicitWidth(), 56);
    EXPECT_EQ(picture->implicitHeight(), 56);

    const QRect square = areaOf(*picture);
    const QRect below(square.left(), square.bottom() + 1, square.width(), 8);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return drawnPixels(scene.window().grabWindow(), square, QColor(8, 7, 11)) > 500; }, testing::ceilingMs));
    EXPECT_GT(drawnPixels(scene.window().grabWindow(), below, QColor(8, 7, 11)), 20);
}

}  // namespace
}  // namespace sentora
