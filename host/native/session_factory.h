// Opens a session on one of the three back ends, chosen by what it is asked
// to draw to. Each overload lives with its back end, in the library that
// links that platform: the pbuffer in liborvikhost.so, the X11 window in
// liborvikwindow.so, the Wayland toplevel in liborvikwayland.so. A session
// comes back open and current on the calling thread; on failure it is null,
// *failure says why, and nothing it made is left.
#ifndef ORVIK_HOST_SESSION_FACTORY_H
#define ORVIK_HOST_SESSION_FACTORY_H

#include <memory>
#include <string>
#include <vector>

#include "egl_core.h"
#include "render_session.h"

// Each kind's config: the sizes --config names exactly, or the default one
// when config is null; a session does not keep the pointer.

// The surfaceless platform, a pbuffer of width x height.
struct HeadlessPbuffer {
    int width;
    int height;
    const EglConfigSizes* config = nullptr;
};

// EGL's X11 platform on a connection of its own to displayName, a surface for
// the window, whose visual the config must share.
struct X11Window {
    std::string displayName;
    unsigned long window;
    unsigned long visualId;
    const EglConfigSizes* config = nullptr;
};

// An xdg-shell toplevel on the compositor WAYLAND_DISPLAY names, of the size
// the compositor gives (width x height if it leaves the size to the client).
struct WaylandToplevel {
    int width;
    int height;
    bool fullscreen;
    std::string title;
    const EglConfigSizes* config = nullptr;
};

std::unique_ptr<RenderSession> openSession(const HeadlessPbuffer& pbuffer, SessionFailure* failure);
// swapInterval 1 waits for the display (a Wayland frame callback) each
// frame, 0 never waits.
std::unique_ptr<RenderSession> openSession(const X11Window& window, int swapInterval, SessionFailure* failure);
std::unique_ptr<RenderSession> openSession(const WaylandToplevel& toplevel, int swapInterval,
                                           SessionFailure* failure);

// openSession(HeadlessPbuffer) in two steps, the first of which needs no
// size and may run on another thread: the display, its config and a
// context; then the pbuffer, made current on the calling thread. On
// failure openPbuffer leaves the session to be deleted.
std::unique_ptr<RenderSession> prepareHeadlessSession(SessionFailure* failure,
                                                     const EglConfigSizes* config = nullptr);

// The rows (EglCore::configRows) of every config of each platform's display:
// the surfaceless one, the X display named, the compositor WAYLAND_DISPLAY
// names. False, and *failure says why, when the display cannot be opened.
bool headlessConfigRows(std::vector<EGLint>* rows, SessionFailure* failure);
bool x11ConfigRows(const std::string& displayName, std::vector<EGLint>* rows, SessionFailure* failure);
bool waylandConfigRows(std::vector<EGLint>* rows, SessionFailure* failure);
bool openPbuffer(RenderSession& prepared, int width, int height);

#endif
