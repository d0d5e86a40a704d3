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
#include <QSGNode>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <utility>
#include <vector>

#include "Log.h"
#include "shell/WindowFormatTexture.h"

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

// The kit's pictures as its drawings show them (the backdrop, the plates, the icons): textures of
// their own, whose shape decides what a software renderer compiles for them: smoothed, or not
// where a drawing lies on whole pixels, sizes not a power of two and ones that are (a 16-pixel
// icon), and beneath an opacity. Every kind, or the smoothed one alone.
class KitPictures : public QQuickItem {
public:
    enum class Kinds { smoothedOnly, all };

    KitPictures(QQuickItem* parent, Kinds kinds) : QQuickItem(parent), kinds_(kinds) {
        setFlag(ItemHasContents);
        setSize(QSizeF(drawnSize));
        setZ(-1);
    }

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override {
        if (old) return old;
        auto* root = new QSGNode;
        auto* faded = new QSGOpacityNode;
        faded->setOpacity(0.5);
        struct Picture {
            int side;
            QSGTexture::Filtering filtering;
            QSGNode* parent;
        };
        const Picture smoothed{15, QSGTexture::Linear, root};
        const std::vector<Picture> pictures =
            kinds_ == Kinds::smoothedOnly
                ? std::vector{smoothed}
                : std::vector{smoothed, Picture{15, QSGTexture::Nearest, root}, Picture{16, QSGTexture::Linear, root},
                              Picture{15, QSGTexture::Linear, faded}};
        for (const auto& each : pictures) {
            QImage picture(each.side, each.side, QImage::Format_ARGB32_Premultiplied);
            picture.fill(QColor(42, 34, 56, 200));
            auto* node = window()->createImageNode();
            node->setTexture(window()->createTextureFromImage(picture, QQuickWindow::TextureHasAlphaChannel));
            node->setOwnsTexture(true);
            node->setFiltering(each.filtering);
            node->setRect(QRectF(QPointF(), QSizeF(drawnSize)));
            each.parent->appendChildNode(node);
        }
        root->appendChildNode(faded);
        return root;
    }

private:
    Kinds kinds_;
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
    // What the thread draws into: a texture of a window's pixel layout where the display has one,
    // else a plain one (which compiles other pipelines than the window's, but still sets GL up).
    std::unique_ptr<WindowFormatTexture> windowTexture;
    GLuint plainTexture = 0;

    void drawOnThread();
    // On the thread: whether there is a texture to draw into.
    bool setUp();
    void freeTexture();
};

bool FirstFrameWarmup::Parts::setUp() {
    // Made on this thread, not the GUI thread: the first surface sets up the whole GL stack. On
    // X11 an offscreen surface is a pixel buffer, which any thread may make.
    surface = std::make_unique<QOffscreenSurface>();
    surface->setFormat(windowFormat());
    surface->create();
    context->setFormat(windowFormat());
    if (!surface->isValid() || !context->create() || !context->makeCurrent(surface.get())) return false;
    if (!control->initialize()) return false;
    // A software renderer compiles each pipeline for the pixel layout it draws into, and no
    // texture GL makes here has a window's.
    windowTexture = WindowFormatTexture::create(*context, drawnSize);
    if (windowTexture) {
        window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(windowTexture->id(), drawnSize));
        return true;
    }
    auto* gl = context->functions();
    gl->glGenTextures(1, &plainTexture);
    gl->glBindTexture(GL_TEXTURE_2D, plainTexture);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, drawnSize.width(), drawnSize.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
    window->setRenderTarget(QQuickRenderTarget::fromOpenGLTexture(plainTexture, drawnSize));
    return true;
}

void FirstFrameWarmup::Parts::freeTexture() {
    windowTexture.reset();
    if (plainTexture != 0) context->functions()->glDeleteTextures(1, &plainTexture);
    plainTexture = 0;
}

void FirstFrameWarmup::Parts::drawOnThread() {
    const bool ready = setUp();
    handed.acquire();
    if (!ready || !scene) {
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
    }
    if (QOpenGLContext::currentContext() == context.get()) {
        freeTexture();
        context->doneCurrent();
    }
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
        // Unclipped, the other kinds compiled pipelines that the window's first frame did not find
        // (it compiled twice as many itself): measured, not derived.
        const std::pair<const char*, KitPictures::Kinds> drawings[] = {{"unclipped", KitPictures::Kinds::smoothedOnly},
                                                                       {"clipped", KitPictures::Kinds::all}};
        for (const auto& [name, kinds] : drawings) {
            if (auto* parent = parts->scene->findChild<QQuickItem*>(QLatin1String(name))) {
                new KitPictures(parent, kinds);
            }
        }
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
