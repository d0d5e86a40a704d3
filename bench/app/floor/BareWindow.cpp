// The floor of the application's launch figures: the least a Qt Quick program with a tray icon
// and one window costs on this machine's graphics stack. It shows a tray icon and one empty
// window of the main window's size and colour, logs its first frame as the application does
// ("first frame, N ms after the start") and then idles; closing the window deletes it and leaves
// the tray icon. With --ready-window it also draws a small second window once and keeps it
// hidden, as the application keeps its prompt panel ready. bench/app/launch-figures runs it
// beside the application.

#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSystemTrayIcon>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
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

    std::unique_ptr<QQuickWindow> ready;
    if (application.arguments().contains("--ready-window")) {
        // Drawn after the main window's first frame, as the prompt panel is.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &application,
            [&engine, &ready] {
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
                    ready.get(), &QQuickWindow::frameSwapped, ready.get(), [&ready] { ready->hide(); },
                    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
                ready->show();
            },
            Qt::SingleShotConnection);
    }
    return QApplication::exec();
}
