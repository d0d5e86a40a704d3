/*
 * Looks through the application's own windows for the visible tray icon, asks the X server for
 * that window's size and its place on the root window, and converts the answer from pixels to
 * points. A missing window or a failed reply gives an empty result.
 */
#include "menubar/DockedTrayIcon.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace sentora {

namespace {

// The name Qt gives the window of its XEmbed tray icon.
constexpr auto iconWindowName = "QSystemTrayIconSysWindow";

template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// xcb allocates replies with malloc and leaves them to the caller, hence free as the deleter; a
// null reply stays null and frees nothing.
template <typename Reply>
ReplyPointer<Reply> owned(Reply* reply) {
    return {reply, &std::free};
}

}  // namespace

std::optional<QRect> dockedTrayIconArea() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return std::nullopt;
    const QWindow* icon = nullptr;
    for (const auto* window : QGuiApplication::allWindows()) {
        if (window->objectName() == iconWindowName && window->isVisible()) icon = window;
    }
    if (!icon) return std::nullopt;
    auto* connection = x11->connection();
    const auto window = static_cast<xcb_window_t>(icon->winId());
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry) return std::nullopt;
    // The geometry's own x and y count from the parent window, so the window's corner 0, 0 is
    // translated to the root instead.
    const auto onRoot = owned(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr));
    if (!onRoot || !onRoot->same_screen) return std::nullopt;
    // The server counts pixels; the application places windows in device-independent points.
    const double ratio = icon->devicePixelRatio();
    // At ratio 2, a window of 44 by 44 pixels at 3000, 10 becomes 22 by 22 points at 1500, 5.
    return QRect(QPoint(onRoot->dst_x, onRoot->dst_y) / ratio, QSize(geometry->width, geometry->height) / ratio);
}

}  // namespace sentora
