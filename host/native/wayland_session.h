// An xdg-shell toplevel on the compositor WAYLAND_DISPLAY names, drawn
// through EGL's Wayland platform into a wl_egl_window. The compositor picks
// the size it may (configure); the session paces frames by the compositor's
// frame callbacks itself, with a timeout, since EGL's own wait for them
// never ends when they stop.
#ifndef ORVIK_HOST_WAYLAND_SESSION_H
#define ORVIK_HOST_WAYLAND_SESSION_H

#include <string>

#include "egl_session.h"

struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_egl_window;
struct wl_registry;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;

class WaylandSession : public EglSession {
public:
    // How long a frame callback or an answer from the compositor may take
    // before the run gives up on it.
    static constexpr int kTimeoutMillis = 5000;

    WaylandSession() = default;
    ~WaylandSession() override;

    // The socket libwayland connects to: WAYLAND_DISPLAY, else its default.
    static std::string socketName();

    // Connects, opens a toplevel with this title (fullscreen if asked), waits
    // for the compositor's first configure, and makes a surface of the size
    // it gave (width x height if it left the size to the client) current on
    // this thread. swapInterval 1 waits for the frame callback of each frame
    // presented, 0 never waits. On failure returns false, says why in
    // error() and holds nothing.
    bool open(int width, int height, bool fullscreen, const std::string& title, int swapInterval);
    void close() override;

    bool makeCurrent() override;
    bool present() override;
    bool surfaceSize(int* width, int* height) override;

    // The window takes this size, unless the compositor holds it at one of its own.
    bool resize(int width, int height);
    void setTitle(const std::string& title);

    enum State { kClosed = 1, kConnectionLost = 2, kFramesStopped = 4 };
    // Reads what the compositor has sent, without waiting: a configure is
    // acknowledged and its size given to the wl_egl_window. Returns State bits.
    int poll();

    // Listeners of the protocol's events.
    void configureToplevel(int width, int height);
    void configureSurface(unsigned int serial);
    void closeRequested() { state_ |= kClosed; }
    void frameDone();
    void global(wl_registry* registry, unsigned int name, const char* interface, unsigned int version);

protected:
    bool createSurface(int width, int height) override;
    void destroySurface() override;

private:
    // What keeps libwayland from reaching a compositor, said as one line, or
    // "" when its socket is there; path gets the socket's path.
    static std::string missingCompositor(std::string* path);
    bool connect();
    bool openToplevel(bool fullscreen, const std::string& title);
    // Dispatches events until *done or the time is up; false then, or when the connection failed.
    bool dispatchUntil(const bool* done, int timeoutMillis);
    bool roundtrip();
    int connectionState();
    void disconnect();

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_compositor* compositor_ = nullptr;
    xdg_wm_base* wmBase_ = nullptr;
    wl_surface* surface_ = nullptr;
    xdg_surface* xdgSurface_ = nullptr;
    xdg_toplevel* toplevel_ = nullptr;
    wl_egl_window* window_ = nullptr;
    wl_callback* frame_ = nullptr;
    int swapInterval_ = 1;
    int width_ = 0;
    int height_ = 0;
    // The size of the configure being received; 0 leaves it to the client.
    int configuredWidth_ = 0;
    int configuredHeight_ = 0;
    // Whether the compositor holds the window at its size (fullscreen, maximised, tiled).
    bool sizeHeld_ = false;
    bool configured_ = false;
    bool frameDone_ = false;
    int state_ = 0;
};

#endif
