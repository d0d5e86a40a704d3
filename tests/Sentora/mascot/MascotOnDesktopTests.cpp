#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>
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

// The 3D view shown inside `item`, wherever it is owned.
MascotView* figureIn(QQuickItem* item) {
    if (auto* view = qobject_cast<MascotView*>(item)) return view;
    for (QQuickItem* child : item->childItems()) {
        if (MascotView* view = figureIn(child)) return view;
    }
    return nullptr;
}

TEST(MascotOnDesktop, FiguresAndFlatPicturesDrawAndTwoFiguresMoveApart) {
    ModelFixture fixture;
    AppModel& model = fixture.make();
    QmlScene scene(
        "MascotViewHolder { id: one; scheduler: model.scheduler }\n"
        "MascotViewHolder { id: other; scheduler: model.scheduler }\n"
        "Row {\n"
        "  MascotStage { objectName: 'first'; connections: model.connections; scheduler: model.scheduler; size: 100; "
        "image: 'MascotAllGood'; holder: one }\n"
        "  MascotStage { objectName: 'second'; connections: model.connections; scheduler: model.scheduler; size: 100; "
        "image: 'MascotAllGood'; holder: other }\n"
        "  MascotStage { objectName: 'flat'; connections: model.connections; scheduler: model.scheduler; size: 100; "
        "image: 'MascotThreats'; holder: one }\n"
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

    // The picture makes its entrance as it comes on screen, lifting and rocking its shadow with
    // it: frames from the middle of it can show less of the shadow below, frames at rest all of it.
    const QRect square = areaOf(*picture);
    const QRect below(square.left(), square.bottom() + 1, square.width(), 8);
    int pictureDrawn = 0, shadowDrawn = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage frame = scene.window().grabWindow();
            pictureDrawn = drawnPixels(frame, square, QColor(8, 7, 11));
            shadowDrawn = drawnPixels(frame, below, QColor(8, 7, 11));
            return pictureDrawn > 500 && shadowDrawn > 20;
        },
        testing::ceilingMs))
        << pictureDrawn << " pixels of the picture drawn, " << shadowDrawn << " of its shadow below";
}

// Qt Quick 3D's threaded renderer can crash when a 3D view is made or destroyed while its window
// draws; a page that comes and goes only borrows the window's one view. The window here draws all
// the time, on the render loop the program uses.
TEST(MascotOnDesktop, AStageMadeAndDestroyedWhileTheWindowDrawsBorrowsTheOneViewAndGivesItBack) {
    ModelFixture fixture;
    AppModel& model = fixture.make();
    QmlScene scene(
        "MascotViewHolder { id: theHolder; objectName: 'holder'; scheduler: model.scheduler }\n"
        "Rectangle { width: 40; height: 40; color: 'white'\n"
        "  RotationAnimation on rotation { from: 0; to: 360; duration: 700; loops: Animation.Infinite } }\n"
        "Loader { objectName: 'page'; active: false; x: 120; y: 60; width: 200; height: 200\n"
        "  sourceComponent: MascotStage { objectName: 'stage'; connections: model.connections; "
        "scheduler: model.scheduler; holder: theHolder; size: 100; image: 'MascotAllGood' } }",
        {{"model", QVariant::fromValue(&model)}});
    ASSERT_TRUE(scene.ready());
    QQuickItem* page = scene.item("page");
    QQuickItem* holder = scene.item("holder");
    ASSERT_TRUE(page && holder);
    // The view is made once, when the first stage asks for it.
    EXPECT_EQ(figureIn(holder), nullptr);
    page->setProperty("active", true);
    MascotView* view = figureIn(page);
    ASSERT_NE(view, nullptr);
    page->setProperty("active", false);
    ASSERT_EQ(figureIn(holder), view);
    QSignalSpy leftTheWindow(view, &QQuickItem::windowChanged);
    QSignalSpy frames(&scene.window(), &QQuickWindow::frameSwapped);
    // 60 ms of frames with the figure moving: the pace at which a bare 3D view made and destroyed
    // by a loader brings the threaded renderer down.
    const auto drawAWhile = [&] {
        const qsizetype seen = frames.size();
        QElapsedTimer drawing;
        drawing.start();
        while (drawing.elapsed() < 60 || frames.size() == seen) {
            fixture.scheduler.advance(0.016);
            QTest::qWait(5);
            if (drawing.elapsed() > testing::ceilingMs) return false;
        }
        return true;
    };

    for (int round = 0; round < 150; ++round) {
        SCOPED_TRACE(round);
        page->setProperty("active", true);
        // The figure is there at once, and each appearance plays the entrance again.
        ASSERT_EQ(figureIn(page), view);
        ASSERT_TRUE(view->loaded());
        ASSERT_TRUE(view->playing());
        ASSERT_TRUE(drawAWhile());
        if (round % 50 == 0) {
            fixture.scheduler.advance(2);
            QTest::mouseClick(&scene.window(), Qt::LeftButton, {}, areaOf(*view).center());
            fixture.scheduler.advance(0.25);
            ASSERT_GT(view->stagePosition().y(), 0.5f) << "a click on the borrowed view plays a reaction";
        }

        page->setProperty("active", false);
        // Back in its holder, without its figure's nodes and without a reaction left over.
        ASSERT_EQ(figureIn(holder), view);
        ASSERT_FALSE(view->loaded());
        ASSERT_EQ(view->stagePosition(), QVector3D());
        ASSERT_TRUE(drawAWhile());
    }
    EXPECT_EQ(leftTheWindow.size(), 0);
}

}  // namespace
}  // namespace sentora
