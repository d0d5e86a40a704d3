#include "shell/FirstFrameWarmup.h"

#include <spdlog/spdlog.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickGraphicsDevice>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickRenderTarget>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSemaphore>
#include <QThread>
#include <atomic>

#include "Log.h"

namespace sentora {
namespace {

// Enough for every drawing to reach the texture; the pipelines do not depend on the size.
constexpr QSize drawnSize(64, 64);

// The window's own format: the depth and stencil buffers every Qt Quick window has.
QSurfaceFormat windowFormat() {
    auto format = QSurfaceFormat::defaultFormat();
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    return format;
}

// The kit's pictures as its drawings show them (the backdrop, the plates): a texture of their own
// each, opaque or not, stretched smoothly.
class KitPictures : public QQuickItem {
public:
    explicit KitPictures(QQuickItem* parent) : QQuickItem(parent) {
        setFlag(ItemHasContents);
        setSize(QSizeF(drawnSize));
        setZ(-1);
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        if (old) return old;
        auto* root = new QSGNode;
        for (const bool opaque : {true, false}) {
            // Not a power of two each way, as the pictures of a window's sizes are not.
            QImage picture(15, 15, opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
            picture.fill(opaque ? QColor(34, 28, 46) : QColor(42, 34, 56, 200));
            auto* node = window()->createImageNode();
            node->setTexture(window()->createTextureFromImage(
                picture, opaque ? QQuickWindow::TextureIsOpaque : QQuickWindow::TextureHasAlphaChannel));
            node->setOwnsTexture(true);
            node->setFiltering(QSGTexture::Linear);
            node->setRect(QRectF(QPointF(), QSizeF(drawnSize)));
            root->appendChildNode(node);
        }
        return root;
    }
};

// What the GL stack's cache of this program's pipelines was made by: a new build or a new Qt
// may draw with other shaders.
QByteArray drawnStamp() {
    const QFileInfo program(QCoreApplication::applicationFilePath());
    return QByteArray(qVersion()) + ' ' + QByteArray::number(program.lastModified().toMSecsSinceEpoch());
}

}  // namespace

struct FirstFrameWarmup::Parts {
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context = std::make_unique<QOpenGLContext>();
    std::unique_ptr<QQuickRenderControl> control = std::make_unique<QQuickRenderControl>();
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>(control.get());
    std::unique_ptr<QQuickItem> scene;
    std::unique_ptr<QThread> thread;
    // The GUI thread is waiting (polished, or with nothing to draw): the thread may copy the scene.
    QSemaphore handed;
    // The scene is copied: the GUI thread may go on.
    QSemaphore copied;
    bool handedOver = false;
    std::atomic<bool> drew = false;

    void drawOnThread();
    // On the thread: the texture drawn into, or 0.
    unsigned int setUp();
};

unsigned int FirstFrameWarmup::Parts::setUp() {
    // Made on this thread, not the GUI thread: the first surface sets up the whole GL stack. On
    // X11 an offscreen surface is a pixel buffer, which any thread may make.
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(windowFormat());
    surface->create();
    context->setFormat(windowFormat());
    if (!surface->isValid() || !context->create() || !context->makeCurrent(surface.get())) return 0;
    if (!control->initialize()) return 0;
    auto* gl = context->functions();
    GLuint texture = 0;
    gl->glGenTextures(1, &texture);
    gl->glBindTexture(GL_TEXTURE_2D, texture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, drawnSize.width(), drawnSize.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(texture, drawnSize));
    return texture;
}

void FirstFrameWarmup::Parts::drawOnThread() {
    const auto texture = setUp();
    handed.acquire();
    if (texture == 0 || !scene) {
        copied.release();
    } else {
        control->beginFrame();
        control->sync();
        copied.release();
        control->render();
        control->endFrame();
        // The draws compile when the software renderer carries them out.
        context->functions()->glFinish();
        drew = true;
        control->invalidate();
        context->functions()->glDeleteTextures(1, &texture);
    }
    if (QOpenGLContext::currentContext() == context.get()) context->doneCurrent();
    // The window and its renderer let go of the context on the GUI thread, where they go.
    auto* gui = QCoreApplication::instance()->thread();
    context->moveToThread(gui);
    if (surface) surface->moveToThread(gui);
}

std::unique_ptr<FirstFrameWarmup> FirstFrameWarmup::start(QQmlEngine& engine, const QUrl& sceneFile) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !QOpenGLContext::supportsThreadedOpenGL() ||
        QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL) {
        return nullptr;
    }
    auto parts = std::make_unique<Parts>();
    auto* shared = parts.get();
    parts->thread.reset(QThread::create([shared] { shared->drawOnThread(); }));
    parts->thread->setObjectName(QStringLiteral("FirstFrameWarmup"));
    parts->context->moveToThread(parts->thread.get());
    parts->control->prepareThread(parts->thread.get());
    parts->window->setGraphicsDevice(QQuickGraphicsDevice::fromOpenGLContext(parts->context.get()));
    parts->thread->start();

    QQmlComponent component(&engine, sceneFile, QQmlComponent::PreferSynchronous);
    parts->scene.reset(qobject_cast<QQuickItem*>(component.create()));
    if (parts->scene) {
        parts->window->resize(drawnSize);
        parts->scene->setParentItem(parts->window->contentItem());
        new KitPictures(parts->scene.get());
    } else {
        tolva::platform::logger("app")->warn("the first frame's warm-up has no scene: {}",
                                             component.errorString().toStdString());
    }
    return std::unique_ptr<FirstFrameWarmup>(new FirstFrameWarmup(std::move(parts)));
}

bool FirstFrameWarmup::drawnBefore(const QString& markFile) {
    QFile mark(markFile);
    return mark.open(QIODevice::ReadOnly) && mark.readAll() == drawnStamp();
}

void FirstFrameWarmup::markDrawn(const QString& markFile) {
    if (drawnBefore(markFile)) return;
    QDir().mkpath(QFileInfo(markFile).path());
    QFile mark(markFile);
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) mark.write(drawnStamp());
}

FirstFrameWarmup::FirstFrameWarmup(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

FirstFrameWarmup::~FirstFrameWarmup() {
    draw();
    parts_->thread->wait();
    parts_->scene.reset();
    parts_->window.reset();
    parts_->control.reset();
    parts_->context.reset();
    parts_->surface.reset();
}

void FirstFrameWarmup::draw() {
    if (parts_->handedOver) return;
    parts_->handedOver = true;
    // Qt Quick copies a scene while the thread that owns its items waits.
    if (parts_->scene) parts_->control->polishItems();
    parts_->handed.release();
    parts_->copied.acquire();
}

bool FirstFrameWarmup::finished() const { return parts_->thread->isFinished(); }

bool FirstFrameWarmup::drew() const { return parts_->drew; }

}  // namespace sentora
