/*
 * Swaps the colormap of newly created X11 windows for the screen's default one.
 * useDefaultColormapForWindows() installs one event filter on the application; the filter waits
 * for a window's platform surface and hands its id to adoptDefaultColormap(), which compares
 * visuals before it changes anything. Everything goes through x11Connection(), whose null result
 * outside X11 turns the public functions into no-ops or a 0 result.
 */
#include "ui/shared_colormap.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>
#include <cstdlib>
#include <memory>

namespace vorpel {
namespace {

xcb_connection_t* x11Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The program's windows all live on the first screen of the connection.
const xcb_screen_t* firstScreen(xcb_connection_t* connection) {
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    return screens.rem > 0 ? screens.data : nullptr;
}

struct WindowLook {
    xcb_visualid_t visual = 0;
    xcb_colormap_t colormap = 0;
};

// Waits for the server's answer, so each call costs a round trip. A failed request, as for a
// window already gone, gives zeros; visual 0 then matches no root visual and the window is left
// alone. The reply is malloc'ed by xcb, hence std::free as deleter.
WindowLook lookOf(xcb_connection_t* connection, xcb_window_t window) {
    const xcb_get_window_attributes_cookie_t cookie = xcb_get_window_attributes(connection, window);
    std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
        xcb_get_window_attributes_reply(connection, cookie, nullptr), &std::free);
    if (!reply) return {};
    return {reply->visual, reply->colormap};
}

// A colormap can only be given to a window of its visual: windows with other
// visuals (the GL window of the preview on GLX, translucent ARGB windows)
// keep theirs.
void adoptDefaultColormap(xcb_window_t window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || window == 0) return;
    const xcb_screen_t* screen = firstScreen(connection);
    if (!screen) return;
    const WindowLook look = lookOf(connection, window);
    if (look.visual != screen->root_visual || look.colormap == screen->default_colormap) return;
    const uint32_t colormap = screen->default_colormap;
    xcb_change_window_attributes(connection, window, XCB_CW_COLORMAP, &colormap);
    // xcb only queues the request; without the flush the change could wait until something else is
    // sent.
    xcb_flush(connection);
}

class ColormapFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Acts on SurfaceCreated only, when the native window exists and winId() merely reads its id.
    // Returning false lets the event go on to the window.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* window = qobject_cast<QWindow*>(watched))
                adoptDefaultColormap(window->winId());
        }
        return false;
    }
};

}  // namespace

void useDefaultColormapForWindows(QGuiApplication& app) {
    if (!x11Connection()) return;
    const QString name = QStringLiteral("vorpelColormapFilter");
    // The object name marks an installed filter, so a repeated call adds no second one. The
    // application owns the filter.
    if (app.findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new ColormapFilter(&app);
    filter->setObjectName(name);
    app.installEventFilter(filter);
}

unsigned long colormapOfWindow(unsigned long windowId) {
    xcb_connection_t* connection = x11Connection();
    return connection ? lookOf(connection, static_cast<xcb_window_t>(windowId)).colormap : 0;
}

unsigned long defaultColormap() {
    xcb_connection_t* connection = x11Connection();
    const xcb_screen_t* screen = connection ? firstScreen(connection) : nullptr;
    return screen ? screen->default_colormap : 0;
}

}  // namespace vorpel
