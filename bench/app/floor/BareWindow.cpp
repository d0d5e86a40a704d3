// The floor of the application's launch figures: the least a Qt Quick program with a tray icon
// and one window costs on this machine's graphics stack. It shows a tray icon and one empty
// window of the main window's size and colour, logs its first frame as the application does
// ("first frame, N ms after the start") and then idles; closing the window deletes it and leaves
// the tray icon. With --ready-window it also draws a small second window once and keeps it
// hidden, as the application keeps its prompt panel ready; --ready-shows N then shows that window
// N times, a second apart, and reports how long each took to reach the screen, as the prompt
// panel's desktop test reports the panel's. With --first-frame-pipelines the window holds one or
// two of each kind of drawing the main window's first frame holds (flat and rounded rectangles,
// opaque and blended, pictures, text, a radial gradient, a rectangular glow): on a cold shader
// cache the software renderer compiles the same pipelines, and nothing else. It draws with the
// application's scene graph settings. bench/app/launch-figures and scripts/app-figures run it
// beside the application.

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shell/SceneGraphSettings.h"

namespace {

// Seconds since this process started, on the boot-time clock its start is counted on.
double processAge() {
    std::ifstream stat("/proc/self/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's closing parenthesis start at the third; the start time is
    // the 22nd.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
    }
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 -
           std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

QQuickWindow* makeWindow(QQmlEngine& engine, const char* qml) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) std::fprintf(stderr, "floor: %s\n", qPrintable(component.errorString()));
    return window;
}

// Pictures for the first frame's pipelines: "opaque" has no transparent pixel, "clear" has some.
class FloorPictures : public QQuickImageProvider {
public:
    FloorPictures() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString& id, QSize* size, const QSize&) override {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(id == "opaque" ? QColor("#6d28d9") : QColor(0, 0, 0, 0));
        if (id != "opaque") {
            for (int y = 8; y < 40; ++y)
                for (int x = 8; x < 40; ++x) image.setPixelColor(x, y, QColor(139, 92, 246, 200));
        }
        if (size) *size = image.size();
        return image;
    }
};

// One or two of each kind of drawing the main window's first frame holds.
constexpr const char* firstFramePipelines = R"(
    import QtQuick
    import QtQuick.Shapes
    Item {
        anchors.fill: parent
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeWidth: -1
                strokeColor: "transparent"
                fillGradient: RadialGradient {
                    centerX: 600; centerY: 0; centerRadius: 800; focalX: 600; focalY: 0
                    GradientStop { position: 0; color: "#f03b1d5e" }
                    GradientStop { position: 1; color: "#003b1d5e" }
                }
                PathLine { x: 1100; y: 0 }
                PathLine { x: 1100; y: 860 }
                PathLine { x: 0; y: 860 }
                PathLine { x: 0; y: 0 }
            }
        }
        Column {
            x: 20; y: 40; spacing: 12
            Rectangle { width: 200; height: 30; color: "#221c2e" }
            Rectangle { width: 200; height: 30; color: "#40ffffff" }
            Rectangle { width: 200; height: 30; radius: 12; color: "#2a2238"; antialiasing: true }
            Rectangle { width: 200; height: 30; radius: 12; color: "#30ffffff"; border.color: "#8b5cf6"; antialiasing: true }
            Image { source: "image://floor/opaque" }
            Image { source: "image://floor/clear" }
            Image { source: "image://floor/opaque"; opacity: 0.8 }
            Text { text: "Vigila"; color: "white"; font.pixelSize: 19 }
            Text { text: "You're protected"; color: "#b0a8c0"; font.pixelSize: 13 }
            Image { source: "image://floor/clear"; smooth: false; width: 64; height: 64 }
            // Drawn into a texture of its own first, as the window's layered items are.
            Item {
                width: 200; height: 60
                layer.enabled: true
                Rectangle { width: 200; height: 28; color: "#221c2e" }
                Rectangle { y: 30; width: 200; height: 28; radius: 10; color: "#50ffffff"; antialiasing: true }
                Image { x: 4; y: 4; source: "image://floor/clear"; opacity: 0.9 }
                Text { x: 60; y: 4; text: "Home"; color: "white"; font.pixelSize: 13 }
            }
        }
    })";

// Shows the ready window `count` times, a second apart, each time from hidden to its next frame
// on screen, then prints the times.
class ReadyShows : public QObject {
public:
    ReadyShows(QQuickWindow& window, std::size_t count) : window_(window), count_(count) {
        // The frame is reported on the render thread: the time is taken there, as it is swapped.
        connect(
            &window_, &QQuickWindow::frameSwapped, this, [this] { swapped(); }, Qt::DirectConnection);
    }
    void start() {
        QTimer::singleShot(1000, this, [this] {
            shown_.start();
            window_.show();
            window_.raise();
            window_.requestActivate();
        });
    }

private:
    void swapped() {
        if (!shown_.isValid()) return;
        const double milliseconds = static_cast<double>(shown_.nsecsElapsed()) / 1e6;
        shown_.invalidate();
        QMetaObject::invokeMethod(
            this, [this, milliseconds] { took(milliseconds); }, Qt::QueuedConnection);
    }
    void took(double milliseconds) {
        window_.hide();
        times_.push_back(milliseconds);
        if (times_.size() < count_) return start();
        std::vector<double> later(times_.begin() + 1, times_.end());
        std::ranges::sort(later);
        if (later.empty()) later.push_back(times_.front());
        std::fprintf(stderr,
                     "floor: ready window on screen after show: first %.1f ms, then median %.1f ms (worst %.1f ms)\n",
                     times_.front(), later[later.size() / 2], later.back());
    }

    QQuickWindow& window_;
    std::size_t count_;
    QElapsedTimer shown_;
    std::vector<double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    sentora::applySceneGraphSettings();
    QApplication application(argc, argv);
    // Like the application: closing the window leaves the tray icon running.
    QApplication::setQuitOnLastWindowClosed(false);
    QPixmap square(22, 22);
    square.fill(QColor("#8b5cf6"));
    QSystemTrayIcon tray{QIcon(square)};
    tray.show();

    QQmlEngine engine;
    auto* window = makeWindow(engine, R"(
        import QtQuick
        Window {
            title: "Sentora"
            width: Math.min(1100, Screen.desktopAvailableWidth)
            height: Math.min(860, Screen.desktopAvailableHeight)
            color: "#141019"
        })");
    if (!window) return 1;
    if (application.arguments().contains("--first-frame-pipelines")) {
        engine.addImageProvider("floor", new FloorPictures);
        QQmlComponent component(&engine);
        component.setData(firstFramePipelines, QUrl());
        auto* content = qobject_cast<QQuickItem*>(component.create());
        if (!content) {
            std::fprintf(stderr, "floor: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        content->setParentItem(window->contentItem());
        content->setParent(window);
    }
    // Taken on the render thread as the frame is swapped, as the application takes its own.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] { std::fprintf(stderr, "floor: first frame, %.0f ms after the start\n", processAge() * 1000); },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
    // A closed window goes with what it drew, as the application's windows do.
    QObject::connect(window, &QWindow::visibleChanged, window, [window] {
        if (!window->isVisible()) window->deleteLater();
    });
    window->show();

    const auto arguments = application.arguments();
    const auto showsAt = arguments.indexOf("--ready-shows");
    const auto shows = showsAt >= 0 && showsAt + 1 < arguments.size() ? arguments[showsAt + 1].toULong() : 0;
    std::unique_ptr<QQuickWindow> ready;
    std::unique_ptr<ReadyShows> readyShows;
    if (arguments.contains("--ready-window")) {
        // Drawn after the main window's first frame, as the prompt panel is.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &application,
            [&engine, &ready, &readyShows, shows] {
                ready.reset(makeWindow(engine, R"(
                    import QtQuick
                    Window {
                        title: "ready"
                        width: 460
                        height: 320
                        color: "#1c1726"
                        Rectangle {
                            anchors.fill: parent
                            anchors.margins: 16
                            radius: 18
                            color: "#2a2238"
                            Text { anchors.centerIn: parent; text: "www.example.com"; color: "white"; font.pixelSize: 18 }
                        }
                    })"));
                if (!ready) return;
                // The frame is reported from the render thread: hidden on this one.
                QObject::connect(
                    ready.get(), &QQuickWindow::frameSwapped, ready.get(),
                    [&ready, &readyShows, shows] {
                        ready->hide();
                        if (shows == 0) return;
                        readyShows = std::make_unique<ReadyShows>(*ready, shows);
                        readyShows->start();
                    },
                    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
                ready->show();
            },
            Qt::SingleShotConnection);
    }
    return QApplication::exec();
}
