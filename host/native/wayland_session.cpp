/*
 * Runs a Wayland client window with EGL on top of it: finds the compositor's socket, binds two
 * globals, builds the xdg-shell objects and leaves the EGL work to EglSession. open() is a chain
 * in which each step uses what the earlier ones made, and close() takes it down again, EGL first
 * and the connection last. Protocol events come in through static listeners that get the session
 * as their data pointer, and dispatchUntil() is what dispatches them here. The handlers leave
 * their results in width_, height_, frame_ and state_, which present(), resize() and poll() then
 * read.
 */
#include "wayland_session.h"

#include <EGL/eglext.h>
#include <poll.h>
#include <sys/stat.h>
#include <wayland-client.h>
#include <wayland-egl.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "xdg-shell-client-protocol.h"

namespace {

WaylandSession* sessionIn(void* data) { return static_cast<WaylandSession*>(data); }

void onGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    sessionIn(data)->global(registry, name, interface, version);
}
// Empty but needed: libwayland aborts if an event arrives for a listener slot that is null.
void onGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// A compositor may treat a client that does not pong as hung. The answer goes out only when events
// are dispatched, so poll() has to be called regularly.
void onPing(void*, xdg_wm_base* wmBase, uint32_t serial) { xdg_wm_base_pong(wmBase, serial); }
const xdg_wm_base_listener kWmBaseListener = {onPing};

void onSurfaceConfigure(void* data, xdg_surface*, uint32_t serial) { sessionIn(data)->configureSurface(serial); }
const xdg_surface_listener kSurfaceListener = {onSurfaceConfigure};

void onToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
    sessionIn(data)->configureToplevel(width, height);
}
void onClose(void* data, xdg_toplevel*) { sessionIn(data)->closeRequested(); }
void onBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void onCapabilities(void*, xdg_toplevel*, wl_array*) {}
// The last two handlers are for events newer than version 1 of the protocol, the version global()
// binds, so they have nothing to do.
const xdg_toplevel_listener kToplevelListener = {onToplevelConfigure, onClose, onBounds, onCapabilities};

void onFrameDone(void* data, wl_callback*, uint32_t) { sessionIn(data)->frameDone(); }
const wl_callback_listener kFrameListener = {onFrameDone};

// Here data is the flag on roundtrip()'s stack, not a session.
void onSyncDone(void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSyncListener = {onSyncDone};

}  // namespace

std::string WaylandSession::socketName() {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return name != nullptr && *name != '\0' ? name : "wayland-0";
}

// Closes here, while the overrides still apply; in the base destructor a virtual call would no
// longer reach this class.
WaylandSession::~WaylandSession() { close(); }

bool WaylandSession::open(int width, int height, bool fullscreen, const std::string& title, int swapInterval) {
    swapInterval_ = swapInterval;
    width_ = width;
    height_ = height;
    // The order matters: openToplevel() may replace width_ and height_ before createSurface()
    // reads them. Asked for 1280x720, a configure of 1920x1080 yields a 1920x1080 surface, while
    // one of 0x0 leaves 1280x720.
    if (connect() && openToplevel(fullscreen, title) && openDisplay(EGL_PLATFORM_WAYLAND_KHR, display_) &&
        chooseConfig(EGL_WINDOW_BIT) && createContext() && createSurface(width_, height_) && makeCurrent()) {
        return true;
    }
    close();
    return false;
}

// libwayland writes its own line to stderr for a runtime folder it lacks,
// then fails in words that do not say what to do: the socket is looked for
// first, so that one line says what is missing and how to have it.
std::string WaylandSession::missingCompositor(std::string* path) {
    // Ends in "or set " so that each message can finish with the variable to change.
    const std::string start = "; start a compositor, e.g. `weston --backend=headless-backend.so`, or set ";
    const char* display = std::getenv("WAYLAND_DISPLAY");
    std::string name = socketName();
    *path = name;
    // An absolute name is the whole path and needs no runtime folder. Otherwise the two are
    // joined: "wayland-1" under "/run/user/1000" gives "/run/user/1000/wayland-1".
    if (name[0] != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            return "no Wayland compositor: XDG_RUNTIME_DIR is not set, so its socket " + name +
                   " cannot be found" + start + "XDG_RUNTIME_DIR to the folder of a running one's socket";
        }
        if (*runtime != '/') {
            return "no Wayland compositor: XDG_RUNTIME_DIR is " + std::string(runtime) +
                   ", not an absolute path" + start + "it to the folder of a running one's socket";
        }
        *path = std::string(runtime) + "/" + name;
    }
    std::string named = display != nullptr && *display != '\0' ? "WAYLAND_DISPLAY=" + std::string(display)
                                                                : "WAYLAND_DISPLAY is not set: " + name;
    struct stat st {};
    if (stat(path->c_str(), &st) != 0) {
        return "no Wayland compositor: " +
               (errno == ENOENT ? "no socket " + *path : "cannot reach " + *path + ": " + std::strerror(errno)) +
               " (" + named + ")" + start + "WAYLAND_DISPLAY to a running one's socket";
    }
    if (!S_ISSOCK(st.st_mode)) {
        return "no Wayland compositor: " + *path + " is not a socket (" + named + ")" + start +
               "WAYLAND_DISPLAY to a running one's socket";
    }
    // This shows that a socket file exists, not that anyone listens on it; connect() finds that
    // out.
    return "";
}

bool WaylandSession::connect() {
    // WAYLAND_SOCKET holds the number of a descriptor already open, so there is no path to look
    // for.
    const char* handed = std::getenv("WAYLAND_SOCKET");
    if (handed != nullptr && *handed != '\0') {
        // A connection handed over: libwayland's to take, and to check.
        display_ = wl_display_connect(nullptr);
        if (display_ == nullptr) {
            setError(std::string("wl_display_connect failed on WAYLAND_SOCKET=") + handed + " (" +
                     std::strerror(errno) + ")");
            return false;
        }
    } else {
        std::string path;
        std::string missing = missingCompositor(&path);
        if (!missing.empty()) {
            setError(missing);
            return false;
        }
        // The socket checked, not libwayland's own reading of the environment.
        display_ = wl_display_connect(path.c_str());
        if (display_ == nullptr) {
            setError("no Wayland compositor answers at " + path + " (" + std::strerror(errno) +
                     "): a socket left by one that has exited?");
            return false;
        }
    }
    registry_ = wl_display_get_registry(display_);
    wl_registry_add_listener(registry_, &kRegistryListener, this);
    // Requests are answered in order, so once the sync is done the registry has announced its
    // globals and a null pointer below means the compositor lacks that one.
    if (!roundtrip()) return false;
    if (compositor_ == nullptr || wmBase_ == nullptr) {
        setError("the compositor at " + socketName() + " offers no " +
                 (compositor_ == nullptr ? "wl_compositor" : "xdg_wm_base (xdg-shell)"));
        return false;
    }
    return true;
}

void WaylandSession::global(wl_registry* registry, unsigned int name, const char* interface, unsigned int) {
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
        // Binding at version 1 works with any version offered and keeps later events from being
        // sent.
        compositor_ = static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 1));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
        wmBase_ = static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
    }
}

// The first commit carries no buffer: the compositor answers it with the
// configure that says the size, and the first frame is drawn at that size.
bool WaylandSession::openToplevel(bool fullscreen, const std::string& title) {
    surface_ = wl_compositor_create_surface(compositor_);
    xdgSurface_ = xdg_wm_base_get_xdg_surface(wmBase_, surface_);
    xdg_surface_add_listener(xdgSurface_, &kSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
    setTitle(title);
    xdg_toplevel_set_app_id(toplevel_, "orvik");
    // A null output lets the compositor choose the screen.
    if (fullscreen) xdg_toplevel_set_fullscreen(toplevel_, nullptr);
    wl_surface_commit(surface_);
    if (dispatchUntil(&configured_, kTimeoutMillis)) return true;
    // connectionState() has already set the error if the connection failed; the timeout message is
    // for a live but silent compositor.
    if (connectionState() == 0) {
        setError("the compositor at " + socketName() + " sent no configure for the window within " +
                 std::to_string(kTimeoutMillis / 1000) + " s");
    }
    return false;
}

void WaylandSession::setTitle(const std::string& title) {
    if (toplevel_ != nullptr) xdg_toplevel_set_title(toplevel_, title.c_str());
}

// Only stored: the xdg_surface configure that follows closes the sequence, and configureSurface()
// applies the size then.
void WaylandSession::configureToplevel(int width, int height) {
    configuredWidth_ = width;
    configuredHeight_ = height;
}

// The new size holds from the next commit on, the next frame's swap.
void WaylandSession::configureSurface(unsigned int serial) {
    xdg_surface_ack_configure(xdgSurface_, serial);
    configured_ = true;
    // A zero in either dimension counts as no size given, so 800x0 leaves both width_ and height_
    // as they were.
    sizeHeld_ = configuredWidth_ > 0 && configuredHeight_ > 0;
    if (!sizeHeld_ || (configuredWidth_ == width_ && configuredHeight_ == height_)) return;
    width_ = configuredWidth_;
    height_ = configuredHeight_;
    // During openToplevel() there is no window yet; createSurface() picks the new size up from
    // width_ and height_.
    if (window_ != nullptr) wl_egl_window_resize(window_, width_, height_, 0, 0);
}

bool WaylandSession::resize(int width, int height) {
    // Asking for the size already held succeeds: at a held 1920x1080, 1920x1080 returns true and
    // 800x600 fails.
    if (sizeHeld_ && (width != width_ || height != height_)) {
        setError("the compositor holds the window at " + std::to_string(width_) + "x" + std::to_string(height_) +
                 " (fullscreen, maximised or tiled); a client cannot give it another size");
        return false;
    }
    width_ = width;
    height_ = height;
    if (window_ != nullptr) wl_egl_window_resize(window_, width_, height_, 0, 0);
    return true;
}

// Gives the recorded size, which after a resize is ahead of what is on screen until the next swap.
bool WaylandSession::surfaceSize(int* width, int* height) {
    *width = width_;
    *height = height_;
    return true;
}

// Ignores its arguments, since width_ and height_ carry what the configure settled.
bool WaylandSession::createSurface(int, int) {
    window_ = wl_egl_window_create(surface_, width_, height_);
    if (window_ == nullptr) {
        setError("wl_egl_window_create failed for " + std::to_string(width_) + "x" + std::to_string(height_));
        return false;
    }
    return createPlatformWindowSurface(window_);
}

void WaylandSession::destroySurface() {
    // The EGL surface draws into window_, so it has to go before the window does.
    EglSession::destroySurface();
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    // With frame_ null the next present() does not wait for a callback that can no longer arrive.
    frame_ = nullptr;
    if (window_ != nullptr) wl_egl_window_destroy(window_);
    window_ = nullptr;
}

// Mesa's Wayland surfaces start at swap interval 1, whose wait for the frame
// callback has no timeout: EGL never waits here, present() does.
bool WaylandSession::makeCurrent() { return EglSession::makeCurrent() && setSwapInterval(0); }

// As EGL does at swap interval 1: a swap waits for the callback of the frame
// before it, so the next frame is drawn while the compositor shows this one.
// The callback is asked for before the swap, whose commit carries it.
bool WaylandSession::present() {
    if (swapInterval_ > 0) {
        // A null frame_ means nothing is outstanding: either no frame was presented yet, or poll()
        // already received the callback. The first present() therefore goes straight through and
        // the second waits for the first one's callback. After a timeout frame_ stays set, so
        // another call waits on the same callback again.
        if (frame_ != nullptr && !dispatchUntil(&frameDone_, kTimeoutMillis)) {
            if (connectionState() == 0) {
                state_ |= kFramesStopped;
                setError("the compositor sent no frame callback within " + std::to_string(kTimeoutMillis / 1000) +
                         " s");
            }
            return false;
        }
        frameDone_ = false;
        frame_ = wl_surface_frame(surface_);
        wl_callback_add_listener(frame_, &kFrameListener, this);
    }
    return EglSession::present();
}

void WaylandSession::frameDone() {
    frameDone_ = true;
    // The callback fires once, but its client-side proxy still has to be destroyed.
    wl_callback_destroy(frame_);
    frame_ = nullptr;
}

int WaylandSession::poll() {
    // A flag that stays false makes dispatchUntil() read until the socket is empty. Its false
    // result says nothing about failure, so connectionState() is asked separately.
    bool never = false;
    dispatchUntil(&never, 0);
    return state_ | connectionState();
}

// Also sets the error text when the connection has failed, so callers add their own message only
// on 0.
int WaylandSession::connectionState() {
    if (display_ == nullptr || wl_display_get_error(display_) != 0) {
        if (display_ != nullptr) {
            setError("the connection to the compositor at " + socketName() + " failed: " +
                     std::strerror(wl_display_get_error(display_)));
        }
        return kConnectionLost;
    }
    return 0;
}

bool WaylandSession::dispatchUntil(const bool* done, int timeoutMillis) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMillis);
    for (;;) {
        if (wl_display_dispatch_pending(display_) < 0) return false;
        if (*done) return true;
        // Reading can be prepared only while the queue is empty. Once it succeeds, each path must
        // end in read_events or cancel_read, or other threads reading this display would block.
        while (wl_display_prepare_read(display_) != 0) {
            if (wl_display_dispatch_pending(display_) < 0) return false;
        }
        // A full socket is flushed by a later call; a broken one shows in the read.
        if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display_);
            return false;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd fd = {wl_display_get_fd(display_), POLLIN, 0};
        // Clamped to 0 because a negative timeout would make poll wait forever. After 1200 of 5000
        // ms, 3800 are left, also when a signal restarts the loop.
        int ready = ::poll(&fd, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
        if (ready > 0) {
            // This only queues the events; the top of the loop dispatches them and checks done.
            if (wl_display_read_events(display_) < 0) return false;
            continue;
        }
        wl_display_cancel_read(display_);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return false;
        // Another reader of the display, such as EGL, may have queued events for us during the
        // wait.
        if (wl_display_dispatch_pending(display_) < 0) return false;
        return *done;
    }
}

bool WaylandSession::roundtrip() {
    bool done = false;
    wl_callback* sync = wl_display_sync(display_);
    wl_callback_add_listener(sync, &kSyncListener, &done);
    bool answered = dispatchUntil(&done, kTimeoutMillis);
    // Must happen before returning, even on a timeout: a late answer would write to done after it
    // is gone.
    wl_callback_destroy(sync);
    if (!answered && connectionState() == 0) {
        setError("the compositor at " + socketName() + " did not answer within " +
                 std::to_string(kTimeoutMillis / 1000) + " s");
    }
    return answered;
}

// EGL first: its surface draws to the wl_egl_window, and its display is on the connection.
void WaylandSession::close() {
    EglSession::close();
    if (frame_ != nullptr) wl_callback_destroy(frame_);
    frame_ = nullptr;
    if (window_ != nullptr) wl_egl_window_destroy(window_);
    window_ = nullptr;
    disconnect();
}

void WaylandSession::disconnect() {
    // Role objects go before what they were made from: xdg-shell requires the toplevel to be
    // destroyed before its xdg_surface, and that before the wm_base.
    if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
    if (xdgSurface_ != nullptr) xdg_surface_destroy(xdgSurface_);
    if (surface_ != nullptr) wl_surface_destroy(surface_);
    if (wmBase_ != nullptr) xdg_wm_base_destroy(wmBase_);
    if (compositor_ != nullptr) wl_compositor_destroy(compositor_);
    if (registry_ != nullptr) wl_registry_destroy(registry_);
    if (display_ != nullptr) wl_display_disconnect(display_);
    // Cleared so that a second close(), such as the destructor's after a failed open(), finds
    // nothing to destroy.
    toplevel_ = nullptr;
    xdgSurface_ = nullptr;
    surface_ = nullptr;
    wmBase_ = nullptr;
    compositor_ = nullptr;
    registry_ = nullptr;
    display_ = nullptr;
}
