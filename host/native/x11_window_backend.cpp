/*
 * Draws into an X window through EGL and reports when that window or its X server is gone.
 * openSession runs a fixed chain: connect, EGL display, config, context, surface, make current.
 * The backend holds two connections, an Xlib one for EGL and an xcb one that lost() polls for the
 * window's end. Xlib's exit handler shares a process-wide flag with lost(), so a failure on AWT's
 * connection also reaches the session. The functions at the end look up configs on a short-lived
 * connection without a window.
 */
#include "x11_window_backend.h"

#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "session_factory.h"

namespace {

// Set by whichever thread hits the error and never cleared: after one loss, every later lost()
// answers kConnectionLost.
std::atomic<bool> gConnectionLost{false};
std::atomic<Display*> gAwtDisplay{nullptr};

// Xlib calls this after its IO error handler, where it would call exit().
// AWT's threads hold AWT's lock there and cannot go on; they wait for the
// process to end, which the render thread brings about once it has said so.
void onConnectionLost(Display* display, void*) {
    // Set before the wait below, since AWT's thread gets no further and lost() must still learn of
    // it.
    gConnectionLost = true;
    if (display != gAwtDisplay.load()) return;
    // pause() returns after a signal handler has run, hence the loop.
    for (;;) pause();
}

}  // namespace

void X11WindowBackend::CloseDisplay::operator()(Display* display) const { XCloseDisplay(display); }
void X11WindowBackend::Disconnect::operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }

void X11WindowBackend::catchConnectionLoss(Display* awtDisplay) {
    // Stored before the handler goes in: a loss in between would otherwise find null here, and
    // AWT's thread would return instead of waiting.
    gAwtDisplay = awtDisplay;
    XSetIOErrorExitHandler(awtDisplay, onConnectionLost, nullptr);
}

bool X11WindowBackend::connectionLost() { return gConnectionLost; }

bool X11WindowBackend::connect(EglCore& egl, const std::string& displayName) {
    display_.reset(XOpenDisplay(displayName.c_str()));
    if (display_ == nullptr) {
        egl.setError("XOpenDisplay(\"" + displayName + "\") failed: no X server answered there");
        return false;
    }
    XSetIOErrorExitHandler(display(), onConnectionLost, nullptr);
    // xcb_connect returns a connection in an error state rather than null, to be disconnected all the same.
    watch_.reset(xcb_connect(displayName.c_str(), nullptr));
    if (xcb_connection_has_error(watch_.get()) != 0) {
        egl.setError("xcb_connect(\"" + displayName + "\") failed: no second connection to watch the window on");
        return false;
    }
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    // Each X client has its own event mask on a window, so this leaves AWT's selection alone. The
    // request is unchecked: its error arrives in the event queue, where lost() reads it.
    xcb_change_window_attributes(watch_.get(), static_cast<xcb_window_t>(window_), XCB_CW_EVENT_MASK, &events);
    // xcb buffers requests and polling does not send them; unflushed, the selection might not
    // reach the server.
    xcb_flush(watch_.get());
    return true;
}

// A surface on any other visual would not match the window, and a display
// of 16 bits has only 16-bit visuals.
bool X11WindowBackend::chooseConfig(EglCore& egl, unsigned long visualId, const EglConfigSizes* wanted) {
    if (wanted != nullptr) return egl.chooseExactConfig(EGL_WINDOW_BIT, *wanted, visualId);
    // Sizes are minimums, so 1 bit per colour admits 5-6-5 configs as well as 8-8-8.
    const EGLint attribs[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
                              EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                              EGL_RED_SIZE, 1, EGL_GREEN_SIZE, 1, EGL_BLUE_SIZE, 1,
                              EGL_DEPTH_SIZE, 16, EGL_NONE};
    std::vector<EGLConfig> configs;
    if (!egl.matchingConfigs(attribs, &configs)) return false;
    for (EGLConfig config : configs) {
        // With visual 0x21 and configs on 0x24, 0x21 and 0x21, the second is taken.
        if (static_cast<unsigned long>(egl.configAttrib(config, EGL_NATIVE_VISUAL_ID)) == visualId) {
            egl.useConfig(config);
            return true;
        }
    }
    char text[200];
    std::snprintf(text, sizeof text,
                  "none of the %d EGL configs for GL ES 2.0 windows with a depth buffer has the"
                  " window's X visual 0x%lx",
                  static_cast<int>(configs.size()), visualId);
    egl.setError(text);
    return false;
}

// The size goes unused: a window surface has its window's size.
bool X11WindowBackend::createSurface(EglCore& egl, int, int) { return egl.createWindowSurface(&window_); }

X11WindowBackend::Lost X11WindowBackend::lost(bool confirm) {
    xcb_connection_t* watch = watch_.get();
    if (gConnectionLost || xcb_connection_has_error(watch) != 0) return Lost::kConnectionLost;
    while (xcb_generic_event_t* event = xcb_poll_for_event(watch)) {
        // The top bit marks an event sent by a client: 0x91 becomes 0x11, 17, DestroyNotify. Type
        // 0 is an error.
        uint8_t type = event->response_type & 0x7f;
        // A window destroyed before the watch began answers with BadWindow.
        if (type == XCB_DESTROY_NOTIFY) {
            destroyed_ = destroyed_ || reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window_;
        } else if (type == 0) {
            destroyed_ = destroyed_ || reinterpret_cast<xcb_generic_error_t*>(event)->error_code == XCB_WINDOW;
        }
        std::free(event);
    }
    // GetGeometry takes a drawable, so a missing window answers BadDrawable here, not BadWindow.
    // If the connection breaks, reply and error are both null and destroyed_ stays false.
    if (confirm && !destroyed_) {
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_get_geometry_reply(watch, xcb_get_geometry(watch, static_cast<xcb_drawable_t>(window_)), &error));
        destroyed_ = error != nullptr && error->error_code == XCB_DRAWABLE;
        std::free(error);
    }
    // Polling also returns null on a broken connection, so it is checked again; its loss outranks
    // a destroyed window.
    if (xcb_connection_has_error(watch) != 0) return Lost::kConnectionLost;
    return destroyed_ ? Lost::kWindowDestroyed : Lost::kNo;
}

std::unique_ptr<RenderSession> openSession(const X11Window& window, int swapInterval, SessionFailure* failure) {
    auto backend = std::make_unique<X11WindowBackend>(window.window, swapInterval);
    // Taken before the move, which hands over ownership but leaves the object where it is.
    X11WindowBackend& x11 = *backend;
    auto session = std::make_unique<RenderSession>(std::move(backend));
    EglCore& egl = session->egl();
    egl.askDebugContext(window.debug);
    if (x11.connect(egl, window.displayName) && egl.openDisplay(EGL_PLATFORM_X11_KHR, x11.display()) &&
        x11.chooseConfig(egl, window.visualId, window.config) && egl.createContext() && session->createSurface(0, 0) &&
        session->makeCurrent()) {
        return session;
    }
    *failure = egl.failure();
    return nullptr;
}

namespace {

// EGL's display on a connection of its own to displayName, for a look at its
// configs; the display goes before the connection.
struct X11Look {
    // Must stay declared before egl: members are destroyed in reverse order.
    std::unique_ptr<Display, X11WindowBackend::CloseDisplay> x;
    EglCore egl;

    bool open(const std::string& displayName, SessionFailure* failure) {
        x.reset(XOpenDisplay(displayName.c_str()));
        if (x == nullptr) {
            failure->message = "XOpenDisplay(\"" + displayName + "\") failed: no X server answered there";
            return false;
        }
        if (egl.openDisplay(EGL_PLATFORM_X11_KHR, x.get())) return true;
        *failure = egl.failure();
        return false;
    }
};

}  // namespace

bool x11ConfigRows(const std::string& displayName, std::vector<EGLint>* rows, SessionFailure* failure) {
    X11Look look;
    if (!look.open(displayName, failure)) return false;
    *rows = look.egl.configRows();
    return true;
}

// Visuals are appended one per config, so two configs on 0x21 list it twice. Pass an empty vector,
// as the emptiness test below looks at all of it.
bool x11ConfigVisuals(const std::string& displayName, const EglConfigSizes& wanted,
                      std::vector<unsigned long>* visuals, SessionFailure* failure) {
    X11Look look;
    if (!look.open(displayName, failure)) return false;
    std::vector<EGLConfig> configs;
    if (look.egl.exactConfigs(EGL_WINDOW_BIT, wanted, &configs)) {
        for (EGLConfig config : configs) {
            visuals->push_back(static_cast<unsigned long>(look.egl.configAttrib(config, EGL_NATIVE_VISUAL_ID)));
        }
        if (!visuals->empty()) return true;
        look.egl.missConfig(wanted, EGL_WINDOW_BIT);
    }
    *failure = look.egl.failure();
    return false;
}
