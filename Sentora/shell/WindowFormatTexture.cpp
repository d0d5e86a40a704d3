/*
 * Makes a GL texture out of an X pixmap by way of GLX. Creation first checks the platform, the GLX
 * functions and the pixmap configuration, then makes the pixmap, its GLX wrapper and the texture
 * in turn, recording each handle in one shared struct. The destructor reads the same handles to
 * undo just the steps that were reached, so a failed creation and a normal end take the same path.
 */
#include "shell/WindowFormatTexture.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

// After Qt's headers: Xlib's macros (None, Bool, Status) would clash with them.
#include <GL/glx.h>
#include <X11/Xlib.h>

namespace sentora {

// The GLX functions this needs, looked up through the context (GLX is not linked directly).
struct GlxPixmapFunctions {
    decltype(&glXChooseFBConfig) chooseConfig = nullptr;
    decltype(&glXGetFBConfigAttrib) configAttribute = nullptr;
    decltype(&glXGetVisualFromFBConfig) configVisual = nullptr;
    decltype(&glXCreatePixmap) createPixmap = nullptr;
    decltype(&glXDestroyPixmap) destroyPixmap = nullptr;
    PFNGLXBINDTEXIMAGEEXTPROC bindTexImage = nullptr;
    PFNGLXRELEASETEXIMAGEEXTPROC releaseTexImage = nullptr;

    explicit GlxPixmapFunctions(QOpenGLContext& context) {
        // `function` is a reference to the member passed in, so the reference is stripped to get
        // the pointer type for the cast.
        const auto resolve = [&context](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(context.getProcAddress(name));
        };
        resolve(chooseConfig, "glXChooseFBConfig");
        resolve(configAttribute, "glXGetFBConfigAttrib");
        resolve(configVisual, "glXGetVisualFromFBConfig");
        resolve(createPixmap, "glXCreatePixmap");
        resolve(destroyPixmap, "glXDestroyPixmap");
        resolve(bindTexImage, "glXBindTexImageEXT");
        resolve(releaseTexImage, "glXReleaseTexImageEXT");
    }
    // One missing function is enough to refuse: creation and destruction call these pointers
    // without checking them again.
    bool complete() const {
        return chooseConfig && configAttribute && configVisual && createPixmap && destroyPixmap && bindTexImage &&
               releaseTexImage;
    }
};

namespace {

// A configuration that binds pixmaps of the screen's default depth as colour textures without
// alpha, as a window of that depth without alpha draws.
GLXFBConfig pixmapConfig(const GlxPixmapFunctions& glx, Display* display, int screen) {
    // Attribute and value pairs.
    // clang-format off
    const int wanted[] = {GLX_DRAWABLE_TYPE, GLX_PIXMAP_BIT,
                          GLX_BIND_TO_TEXTURE_RGB_EXT, True,
                          GLX_BIND_TO_TEXTURE_TARGETS_EXT, GLX_TEXTURE_2D_BIT_EXT,
                          GLX_RENDER_TYPE, GLX_RGBA_BIT,
                          GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8,
                          None};
    // clang-format on
    int count = 0;
    GLXFBConfig* configs = glx.chooseConfig(display, screen, wanted, &count);
    GLXFBConfig chosen = nullptr;
    for (int i = 0; i < count && !chosen; ++i) {
        // Stays at -1, which the test below rejects, if the query does not write it.
        int alpha = -1;
        glx.configAttribute(display, configs[i], GLX_ALPHA_SIZE, &alpha);
        XVisualInfo* visual = glx.configVisual(display, configs[i]);
        // A configuration may have no visual, so that is tested before the depth is read. With a
        // default depth of 24, a visual of depth 32 is passed over.
        if (alpha == 0 && visual && visual->depth == DefaultDepth(display, screen)) chosen = configs[i];
        if (visual) XFree(visual);
    }
    // Frees only the list; the chosen handle stays usable.
    if (configs) XFree(configs);
    return chosen;
}

}  // namespace

// A zero handle means its step was not reached. The context is held by reference and must outlive
// the texture.
struct WindowFormatTexture::Parts {
    QOpenGLContext& context;
    GlxPixmapFunctions glx;
    Display* display = nullptr;
    Pixmap pixmap = 0;
    GLXPixmap glxPixmap = 0;
    GLuint texture = 0;
    bool bound = false;

    explicit Parts(QOpenGLContext& current) : context(current), glx(current) {}
};

std::unique_ptr<WindowFormatTexture> WindowFormatTexture::create(QOpenGLContext& context, QSize size) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // On a platform other than X11, or with a context made through EGL, one of these is null.
    if (!x11 || !x11->display() || !context.nativeInterface<QNativeInterface::QGLXContext>()) return nullptr;
    auto parts = std::make_unique<Parts>(context);
    if (!parts->glx.complete()) return nullptr;
    parts->display = x11->display();
    const int screen = DefaultScreen(parts->display);
    GLXFBConfig config = pixmapConfig(parts->glx, parts->display, screen);
    if (!config) return nullptr;
    // From here on an early return runs the destructor, which frees what was made so far. `parts`
    // has been moved from, hence the new reference below.
    std::unique_ptr<WindowFormatTexture> texture(new WindowFormatTexture(std::move(parts)));
    auto& made = *texture->parts_;
    made.pixmap =
        XCreatePixmap(made.display, RootWindow(made.display, screen), static_cast<unsigned>(size.width()),
                      static_cast<unsigned>(size.height()), static_cast<unsigned>(DefaultDepth(made.display, screen)));
    const int attributes[] = {GLX_TEXTURE_TARGET_EXT, GLX_TEXTURE_2D_EXT, GLX_TEXTURE_FORMAT_EXT,
                              GLX_TEXTURE_FORMAT_RGB_EXT, None};
    made.glxPixmap = made.glx.createPixmap(made.display, config, made.pixmap, attributes);
    if (!made.glxPixmap) return nullptr;
    auto* gl = context.functions();
    gl->glGenTextures(1, &made.texture);
    gl->glBindTexture(GL_TEXTURE_2D, made.texture);
    made.glx.bindTexImage(made.display, made.glxPixmap, GLX_FRONT_LEFT_EXT, nullptr);
    // Set before the error check, so a failed check still releases the image.
    made.bound = true;
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    if (gl->glGetError() != GL_NO_ERROR) return nullptr;
    return texture;
}

WindowFormatTexture::WindowFormatTexture(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

WindowFormatTexture::~WindowFormatTexture() {
    auto& parts = *parts_;
    // The image is released before the texture and the GLX pixmap go, and the X pixmap goes last
    // because the GLX pixmap was made from it.
    if (parts.bound) parts.glx.releaseTexImage(parts.display, parts.glxPixmap, GLX_FRONT_LEFT_EXT);
    if (parts.texture) parts.context.functions()->glDeleteTextures(1, &parts.texture);
    if (parts.glxPixmap) parts.glx.destroyPixmap(parts.display, parts.glxPixmap);
    if (parts.pixmap) XFreePixmap(parts.display, parts.pixmap);
}

unsigned int WindowFormatTexture::id() const { return parts_->texture; }

}  // namespace sentora
