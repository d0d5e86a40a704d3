#pragma once

#include <QString>
#include <QUrl>
#include <memory>

class QQmlEngine;

namespace sentora {

// Draws a small scene holding each kind of drawing of the main window's first frame, into a
// texture with a window's pixel layout, on a GL context and thread of its own. On a software
// renderer a pipeline's first draw compiles machine code for the shader, its states and the layout
// drawn into, which the GL stack keeps in its disk cache: the main window's render thread then
// finds there what this drawing compiled, on the core the GUI thread leaves idle, instead of
// compiling it all itself after the window is built. The thread also sets up the GL stack, which
// the window would otherwise wait for on the GUI thread.
class FirstFrameWarmup {
public:
    // The scene of the main window's first frame's kinds of drawing.
    static QUrl mainWindowDrawings() {
        return QUrl(QStringLiteral("qrc:/qt/qml/Sentora/Shell/FirstFrameDrawings.qml"));
    }

    // Makes the scene and starts setting up GL on the warm-up's thread. Null where that cannot
    // be done (no OpenGL, no GL on other threads, a platform other than X11).
    static std::unique_ptr<FirstFrameWarmup> start(QQmlEngine& engine, const QUrl& scene);
    // Waits for the thread to end, then frees what it drew with.
    ~FirstFrameWarmup();

    FirstFrameWarmup(const FirstFrameWarmup&) = delete;
    FirstFrameWarmup& operator=(const FirstFrameWarmup&) = delete;

    // Whether this program (this build, on this Qt) drew the main window's first frame before
    // and left `markFile` saying so: its pipelines are then in the GL stack's disk cache, and a
    // warm-up would only cost. One look at a small file.
    static bool drawnBefore(const QString& markFile);
    static void markDrawn(const QString& markFile);

    // Hands the scene to the thread, which then draws it. The GUI thread waits while the scene
    // is copied (and for the rest of the GL set-up, which it would need for its own window).
    // Only the first call does anything.
    void draw();
    // Whether the thread has ended, and whether it drew the whole scene.
    bool finished() const;
    bool drew() const;

    struct Parts;

private:
    explicit FirstFrameWarmup(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace sentora
