#pragma once

#include <QSize>
#include <memory>

class QOpenGLContext;

namespace sentora {

// A GL texture whose pixels have the layout of a window of the desktop's default depth (on a
// 24-bit X11 desktop: blue, green, red and an unused byte), which no texture made through GL
// itself has here. Made from an X pixmap bound as a texture (GLX_EXT_texture_from_pixmap). A
// software renderer compiles a pipeline for each layout it draws into, so what is drawn into this
// texture compiles what a window's drawing does.
class WindowFormatTexture {
public:
    // On `context`, current on this thread. Null where the display has no such texture (no GLX,
    // no texture-from-pixmap, no pixmap configuration of the default depth).
    static std::unique_ptr<WindowFormatTexture> create(QOpenGLContext& context, QSize size);
    // Lets go of the texture and the pixmap; `context` must be current.
    ~WindowFormatTexture();

    WindowFormatTexture(const WindowFormatTexture&) = delete;
    WindowFormatTexture& operator=(const WindowFormatTexture&) = delete;

    unsigned int id() const;

    struct Parts;

private:
    explicit WindowFormatTexture(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace sentora
