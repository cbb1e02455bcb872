// An xdg-shell toplevel drawn through EGL's Wayland platform into a
// wl_egl_window. The compositor picks the size it may (configure); the back
// end paces frames by the compositor's frame callbacks itself, with a
// timeout, since EGL's own wait for them never ends when they stop.
#ifndef ORVIK_HOST_WAYLAND_BACKEND_H
#define ORVIK_HOST_WAYLAND_BACKEND_H

#include <memory>
#include <string>

#include "surface_backend.h"

struct wl_callback;
struct wl_compositor;
struct wl_display;
struct wl_egl_window;
struct wl_registry;
struct wl_surface;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;

class WaylandBackend : public SurfaceBackend {
public:
    // How long a frame callback or an answer from the compositor may take
    // before the run gives up on it.
    static constexpr int kTimeoutMillis = 5000;

    // swapInterval 1 waits for the frame callback of each frame presented, 0 never waits.
    WaylandBackend(int width, int height, int swapInterval)
        : swapInterval_(swapInterval), width_(width), height_(height) {}

    // Connects and opens a toplevel with this title (fullscreen if asked),
    // waiting for the compositor's first configure. Fails saying why in egl.
    bool openToplevel(EglCore& egl, bool fullscreen, const std::string& title);
    wl_display* display() const { return display_.get(); }
    // Connects alone, with no toplevel: enough for a look at EGL's configs.
    bool connect(EglCore& egl);

    bool createSurface(EglCore& egl, int width, int height) override;
    void destroyNativeSurface() override;
    bool afterMakeCurrent(EglCore& egl) override;
    bool beforeSwap(EglCore& egl) override;
    bool surfaceSize(EglCore& egl, int* width, int* height) override;

    // The window takes this size, unless the compositor holds it at one of its own.
    bool resize(EglCore& egl, int width, int height);
    void setTitle(const std::string& title);

    enum State { kClosed = 1, kConnectionLost = 2, kFramesStopped = 4 };
    // Reads what the compositor has sent, without waiting: a configure is
    // acknowledged and its size given to the wl_egl_window. Returns State bits.
    int poll(EglCore& egl);

    // Listeners of the protocol's events.
    void configureToplevel(int width, int height);
    void configureSurface(unsigned int serial);
    void closeRequested() { state_ |= kClosed; }
    void frameDone();
    void global(wl_registry* registry, unsigned int name, const char* interface, unsigned int version);

private:
    struct Destroy {
        void operator()(wl_display* display) const;
        void operator()(wl_registry* registry) const;
        void operator()(wl_compositor* compositor) const;
        void operator()(xdg_wm_base* wmBase) const;
        void operator()(wl_surface* surface) const;
        void operator()(xdg_surface* surface) const;
        void operator()(xdg_toplevel* toplevel) const;
        void operator()(wl_egl_window* window) const;
        void operator()(wl_callback* callback) const;
    };
    template <class T>
    using Owned = std::unique_ptr<T, Destroy>;

    // Dispatches events until *done or the time is up; false then, or when the connection failed.
    bool dispatchUntil(const bool* done, int timeoutMillis);
    bool roundtrip(EglCore& egl);
    int connectionState(EglCore& egl);

    // In the order of their making, so each goes before what it was made on.
    Owned<wl_display> display_;
    Owned<wl_registry> registry_;
    Owned<wl_compositor> compositor_;
    Owned<xdg_wm_base> wmBase_;
    Owned<wl_surface> surface_;
    Owned<xdg_surface> xdgSurface_;
    Owned<xdg_toplevel> toplevel_;
    Owned<wl_egl_window> eglWindow_;
    Owned<wl_callback> frame_;
    int swapInterval_;
    int width_;
    int height_;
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
