#pragma once
// Every window of the program that uses the screen's default X visual also
// uses the screen's default colormap.
//
// Qt gives its X11 windows a private colormap per visual. Nobody installs
// such a colormap (no window manager does for override-redirect popups), and
// screen grabbers that honour per-window colormaps, such as `xwd -root`,
// then show a popup or message box that lies wholly inside a dialog with the
// same private colormap as a black rectangle, although the screen itself
// shows it drawn. With the default colormap, which is always installed,
// every grab shows what the screen shows.

class QGuiApplication;

namespace vorpel {

// From now on, each window the application creates gets the default
// colormap when its visual is the screen's default visual. Does nothing
// outside X11 (Wayland, offscreen). Call once, after the application object
// exists and before windows are created.
void useDefaultColormapForWindows(QGuiApplication& app);

// The X colormap of a window (0 outside X11), for tests.
unsigned long colormapOfWindow(unsigned long windowId);
// The default colormap of the window's screen (0 outside X11), for tests.
unsigned long defaultColormap();

}  // namespace vorpel
