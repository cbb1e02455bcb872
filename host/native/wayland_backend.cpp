/*
 * Draws to an xdg-shell toplevel and watches the connection it lives on. Events reach the
 * WaylandBackend through the static listener functions, whose data pointer it is, and these run on
 * the thread that dispatches. Opening, the frame wait and poll share one loop, dispatchUntil, each
 * with a flag to wait for and a time limit. The order of opening is fixed: connection, globals,
 * toplevel, first configure, then EGL's display, config, context and surface.
 */
#include "wayland_backend.h"

#include <EGL/eglext.h>
#include <poll.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "session_factory.h"
#include "wayland_socket.h"
#include "xdg-shell-client-protocol.h"

namespace {

WaylandBackend* backendIn(void* data) { return static_cast<WaylandBackend*>(data); }

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    backendIn(data)->global(registry, name, interface, version);
}
// Ignored events still need an entry: libwayland aborts when an event arrives for a null one.
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// A compositor may take a client that does not answer for hung. The answer goes out only when
// events are dispatched, so a session that draws nothing still needs poll.
void onPing(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
const xdg_wm_base_listener kWmBaseListener = {onPing};

void onSurfaceConfigure(void* data, xdg_surface*, uint32_t serial) { backendIn(data)->configureSurface(serial); }
const xdg_surface_listener kSurfaceListener = {onSurfaceConfigure};

void onToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    backendIn(data)->configureToplevel(width, height);
}
void onClose(void* data, xdg_toplevel*) { backendIn(data)->closeRequested(); }
// These two events belong to later versions of xdg-shell than the version 1 bound in global; the
// entries fill the listener struct.
void onBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void onCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {onToplevelConfigure, onClose, onBounds, onCapabilities};

void onFrameDone(void* data, wl_callback*, uint32_t) { backendIn(data)->frameDone(); }
const wl_callback_listener kFrameListener = {onFrameDone};

void onSyncDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSyncListener = {onSyncDone};

// Whole seconds, rounded down: 1500 gives "1 s".
std::string seconds(int millis) { return std::to_string(millis / 1000) + " s"; }

}  // namespace

// One deleter for all these C handles, the overload picked by the pointer's type. The connection
// has to be closed last, as the other Wayland objects are proxies on it.
void WaylandBackend::Destroy::operator()(wl_display* display) const { wl_display_disconnect(display); }
void WaylandBackend::Destroy::operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
void WaylandBackend::Destroy::operator()(wl_compositor* compositor) const { wl_compositor_destroy(compositor); }
void WaylandBackend::Destroy::operator()(xdg_wm_base* wmBase) const { xdg_wm_base_destroy(wmBase); }
void WaylandBackend::Destroy::operator()(wl_surface* surface) const { wl_surface_destroy(surface); }
void WaylandBackend::Destroy::operator()(xdg_surface* surface) const { xdg_surface_destroy(surface); }
void WaylandBackend::Destroy::operator()(xdg_toplevel* toplevel) const { xdg_toplevel_destroy(toplevel); }
void WaylandBackend::Destroy::operator()(wl_egl_window* window) const { wl_egl_window_destroy(window); }
void WaylandBackend::Destroy::operator()(wl_callback* callback) const { wl_callback_destroy(callback); }

bool WaylandBackend::connect(EglCore& egl) {
    // libwayland removes this variable from the environment once it takes the socket, so a later
    // connect in the same process goes by the other branch.
    const char* handed = std::getenv("WAYLAND_SOCKET");
    if (handed != nullptr && *handed != '\0') {
        // A connection handed over: libwayland's to take, and to check.
        display_.reset(wl_display_connect(nullptr));
        if (display_ == nullptr) {
            egl.setError(std::string("wl_display_connect failed on WAYLAND_SOCKET=") + handed + " (" +
                         std::strerror(errno) + ")");
            return false;
        }
    } else {
        std::string path;
        // The result is the error text, empty when there is a socket to try; path is then the one
        // to connect to.
        std::string missing = missingCompositor(&path);
        if (!missing.empty()) {
            egl.setError(missing);
            return false;
        }
        // The socket checked, not libwayland's own reading of the environment.
        display_.reset(wl_display_connect(path.c_str()));
        if (display_ == nullptr) {
            egl.setError("no Wayland compositor answers at " + path + " (" + std::strerror(errno) +
                         "): a socket left by one that has exited?");
            return false;
        }
    }
    registry_.reset(wl_display_get_registry(display()));
    wl_registry_add_listener(registry_.get(), &kRegistryListener, this);
    // The compositor announces its globals before it answers the sync, so after this a null member
    // means the interface is not offered.
    if (!roundtrip(egl)) return false;
    if (compositor_ == nullptr || wmBase_ == nullptr) {
        egl.setError("the compositor at " + waylandSocketName() + " offers no " +
                     (compositor_ == nullptr ? "wl_compositor" : "xdg_wm_base (xdg-shell)"));
        return false;
    }
    return true;
}

void WaylandBackend::global(wl_registry* registry, unsigned int name, const char* interface, unsigned int) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // Version 1 is bound whatever the compositor offers, so only requests and events of that
        // version may be used on these objects.
        compositor_.reset(static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1)));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wmBase_.reset(static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1)));
        xdg_wm_base_add_listener(wmBase_.get(), &kWmBaseListener, this);
    }
}

// The first commit carries no buffer: the compositor answers it with the
// configure that says the size, and the first frame is drawn at that size.
bool WaylandBackend::openToplevel(EglCore& egl, bool fullscreen, const std::string& title) {
    if (!connect(egl)) return false;
    surface_.reset(wl_compositor_create_surface(compositor_.get()));
    xdgSurface_.reset(xdg_wm_base_get_xdg_surface(wmBase_.get(), surface_.get()));
    xdg_surface_add_listener(xdgSurface_.get(), &kSurfaceListener, this);
    toplevel_.reset(xdg_surface_get_toplevel(xdgSurface_.get()));
    xdg_toplevel_add_listener(toplevel_.get(), &kToplevelListener, this);
    // Title, app id and fullscreen are sent before the first commit, so the compositor knows them
    // when it picks the size for its first configure.
    setTitle(title);
    xdg_toplevel_set_app_id(toplevel_.get(), "orvik");
    if (fullscreen) xdg_toplevel_set_fullscreen(toplevel_.get(), nullptr);
    wl_surface_commit(surface_.get());
    if (dispatchUntil(&configured_, kTimeoutMillis)) return true;
    // A lost connection has already left its own message in egl; the timeout's is set only when
    // the connection still works.
    if (connectionState(egl) == 0) {
        egl.setError("the compositor at " + waylandSocketName() + " sent no configure for the window within " +
                     seconds(kTimeoutMillis));
    }
    return false;
}

void WaylandBackend::setTitle(const std::string& title) {
    if (toplevel_ != nullptr) xdg_toplevel_set_title(toplevel_.get(), title.c_str());
}

void WaylandBackend::configureToplevel(int width, int height) {
    // Only noted here: the compositor may send several events for one change, and the xdg_surface
    // configure that ends them makes the size count.
    configuredWidth_ = width;
    configuredHeight_ = height;
}

// The new size holds from the next commit on, the next frame's swap.
void WaylandBackend::configureSurface(unsigned int serial) {
    xdg_surface_ack_configure(xdgSurface_.get(), serial);
    configured_ = true;
    // A size of 0x0 leaves the choice to the client: a window opened as 1280x720 keeps that and
    // may be resized. With 1920x1080 the window takes that size and resize refuses others.
    sizeHeld_ = configuredWidth_ > 0 && configuredHeight_ > 0;
    if (!sizeHeld_ || (configuredWidth_ == width_ && configuredHeight_ == height_)) return;
    width_ = configuredWidth_;
    height_ = configuredHeight_;
    if (eglWindow_ != nullptr) wl_egl_window_resize(eglWindow_.get(), width_, height_, 0, 0);
}

bool WaylandBackend::resize(EglCore& egl, int width, int height) {
    // Asking for the size already held passes: at 1920x1080 a call for 1920x1080 succeeds, and one
    // for 1280x720 fails and changes nothing.
    if (sizeHeld_ && (width != width_ || height != height_)) {
        egl.setError("the compositor holds the window at " + std::to_string(width_) + "x" + std::to_string(height_) +
                     " (fullscreen, maximised or tiled); a client cannot give it another size");
        return false;
    }
    width_ = width;
    height_ = height;
    // Without a native window the size is just kept, and createSurface makes the next one with it.
    if (eglWindow_ != nullptr) wl_egl_window_resize(eglWindow_.get(), width_, height_, 0, 0);
    return true;
}

bool WaylandBackend::surfaceSize(EglCore&, int* width, int* height) {
    *width = width_;
    *height = height_;
    return true;
}

bool WaylandBackend::createSurface(EglCore& egl, int, int) {
    // The wl_surface and toplevel outlive the EGL surface, so replaceSurface gets a new native
    // window on the same toplevel and the user's window is not opened again.
    eglWindow_.reset(wl_egl_window_create(surface_.get(), width_, height_));
    if (eglWindow_ == nullptr) {
        egl.setError("wl_egl_window_create failed for " + std::to_string(width_) + "x" + std::to_string(height_));
        return false;
    }
    return egl.createWindowSurface(eglWindow_.get());
}

void WaylandBackend::destroyNativeSurface() {
    // A callback still awaited belongs to a frame of the old surface. Dropping it lets the first
    // frame on the next surface go without a wait.
    frame_.reset();
    eglWindow_.reset();
}

// Mesa's Wayland surfaces start at swap interval 1, whose wait for the frame
// callback has no timeout: EGL never waits here, beforeSwap does.
bool WaylandBackend::afterMakeCurrent(EglCore& egl) { return egl.setSwapInterval(0); }

// As EGL does at swap interval 1: a swap waits for the callback of the frame
// before it, so the next frame is drawn while the compositor shows this one.
// The callback is asked for before the swap, whose commit carries it.
bool WaylandBackend::beforeSwap(EglCore& egl) {
    if (swapInterval_ <= 0) return true;
    // frame_ is null for the first frame, and also when poll has already dispatched the callback,
    // so neither waits. On false, present leaves out the swap.
    if (frame_ != nullptr && !dispatchUntil(&frameDone_, kTimeoutMillis)) {
        if (connectionState(egl) == 0) {
            // Kept in state_ so that the next poll reports it to Java too.
            state_ |= kFramesStopped;
            egl.setError("the compositor sent no frame callback within " + seconds(kTimeoutMillis));
        }
        return false;
    }
    // One flag serves every frame, so it is cleared before the new callback is requested; left
    // true, the next wait would end at once.
    frameDone_ = false;
    frame_.reset(wl_surface_frame(surface_.get()));
    wl_callback_add_listener(frame_.get(), &kFrameListener, this);
    return true;
}

void WaylandBackend::frameDone() {
    frameDone_ = true;
    // A callback fires once. The flag ends a wait in progress, while the null pointer tells a
    // later beforeSwap that there is nothing to wait for.
    frame_.reset();
}

int WaylandBackend::poll(EglCore& egl) {
    bool never = false;
    // No listener sets this flag, so the call handles what has arrived and returns without
    // waiting. Its result is dropped because connectionState reads a failure from the display
    // itself.
    dispatchUntil(&never, 0);
    return state_ | connectionState(egl);
}

int WaylandBackend::connectionState(EglCore& egl) {
    // The display keeps its error once it has failed, so each later call reports the loss again.
    if (display_ == nullptr || wl_display_get_error(display()) != 0) {
        if (display_ != nullptr) {
            egl.setError("the connection to the compositor at " + waylandSocketName() + " failed: " +
                         std::strerror(wl_display_get_error(display())));
        }
        return kConnectionLost;
    }
    return 0;
}

// Runs listeners until *done is true. False means either a timeout or a broken connection, which
// callers tell apart with connectionState.
bool WaylandBackend::dispatchUntil(const bool* done, int timeoutMillis) {
    wl_display* display = display_.get();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    for (;;) {
        // Events may already be queued, so they are handled before the flag is tested and before
        // any wait.
        if (wl_display_dispatch_pending(display) < 0) return false;
        if (*done) return true;
        // Reading cannot be prepared while events are queued. Once it is, each way out must read
        // or cancel, or another thread reading this display would wait for ever.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return false;
        }
        // A full socket is flushed by a later call; a broken one shows in the read.
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
        // Clamped at 0 because a negative timeout makes poll wait without end: 3 ms past the
        // deadline gives 0, not -3.
        int ready = ::poll(&fd, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0) {
            if (wl_display_read_events(display) < 0) return false;
            // Reading only queues the events; the next pass runs their listeners and tests the
            // flag.
            continue;
        }
        wl_display_cancel_read(display);
        // A signal ends the wait early; the next pass works out the time left from the same
        // deadline, so retries do not lengthen it.
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        if (wl_display_dispatch_pending(display) < 0) return false;
        return *done;
    }
}

bool WaylandBackend::roundtrip(EglCore& egl) {
    bool done = false;
    Owned<wl_callback> sync(wl_display_sync(display()));
    wl_callback_add_listener(sync.get(), &kSyncListener, &done);
    bool answered = dispatchUntil(&done, kTimeoutMillis);
    // The listener writes to the local done, so the callback must be gone before this returns:
    // after a timeout, a late answer would write to a dead variable.
    sync.reset();
    if (!answered && connectionState(egl) == 0) {
        egl.setError("the compositor at " + waylandSocketName() + " did not answer within " +
                     seconds(kTimeoutMillis));
    }
    return answered;
}

std::unique_ptr<RenderSession> openSession(const WaylandToplevel& toplevel, int swapInterval,
                                           SessionFailure* failure) {
    auto backend = std::make_unique<WaylandBackend>(toplevel.width, toplevel.height, swapInterval);
    // Still valid after the move below, which hands over the pointer and leaves the object where
    // it is.
    WaylandBackend& wayland = *backend;
    auto session = std::make_unique<RenderSession>(std::move(backend));
    EglCore& egl = session->egl();
    // The toplevel comes first, as EGL needs its connection and the surface needs the size from
    // the first configure. The 0x0 passed to createSurface is unused. On failure the session's
    // destructor undoes the steps that worked.
    if (wayland.openToplevel(egl, toplevel.fullscreen, toplevel.title) &&
        egl.openDisplay(EGL_PLATFORM_WAYLAND_KHR, wayland.display()) && egl.chooseConfig(EGL_WINDOW_BIT, toplevel.config) &&
        egl.createContext() && session->createSurface(0, 0) && session->makeCurrent()) {
        return session;
    }
    *failure = egl.failure();
    return nullptr;
}

// The display goes before the connection it is on.
bool waylandConfigRows(std::vector<EGLint>* rows, SessionFailure* failure) {
    // Only the connection is used: no window is made, so the size and swap interval have no
    // effect.
    WaylandBackend wayland(0, 0, 0);
    EglCore egl;
    if (wayland.connect(egl) && egl.openDisplay(EGL_PLATFORM_WAYLAND_KHR, wayland.display())) {
        *rows = egl.configRows();
        return true;
    }
    *failure = egl.failure();
    return false;
}
