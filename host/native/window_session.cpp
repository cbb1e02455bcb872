/*
 * Draws to an existing X11 window over an Xlib connection of its own, and watches that window over
 * a second, xcb connection. lost() combines what the watching connection reports with a
 * process-wide flag that Xlib's IO error exit handler sets from whichever thread hits the failure.
 * catchConnectionLoss() has to run first, so that a failure on AWT's connection is recognised.
 */
#include "window_session.h"

#include <X11/Xlib.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> gConnectionLost{false};
std::atomic<Display*> gAwtDisplay{nullptr};

// Xlib calls this after its IO error handler, where it would call exit().
// AWT's threads hold AWT's lock there and cannot go on; they wait for the
// process to end, which the render thread brings about once it has said so.
void onConnectionLost(Display* display, void*) {
    // Set before the thread may be parked below, so that other threads can see the loss; it is
    // never cleared.
    gConnectionLost = true;
    if (display != gAwtDisplay.load()) return;
    for (;;) pause();
}

}  // namespace

void WindowSession::catchConnectionLoss(Display* awtDisplay) {
    // Stored before the handler is installed, since the handler compares against it.
    gAwtDisplay = awtDisplay;
    XSetIOErrorExitHandler(awtDisplay, onConnectionLost, nullptr);
}

bool WindowSession::connectionLost() { return gConnectionLost; }

WindowSession::~WindowSession() { close(); }

bool WindowSession::open(const std::string& displayName, unsigned long window, unsigned long visualId,
                         int swapInterval) {
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        setError("XOpenDisplay(\"" + displayName + "\") failed: no X server answered there");
        return false;
    }
    XSetIOErrorExitHandler(display_, onConnectionLost, nullptr);
    watch_ = xcb_connect(displayName.c_str(), nullptr);
    // xcb_connect reports failure through an error state, not a null pointer, and even a failed
    // connection must be disconnected, which close() does.
    if (xcb_connection_has_error(watch_) != 0) {
        setError("xcb_connect(\"" + displayName + "\") failed: no second connection to watch the window on");
        close();
        return false;
    }
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(watch_, static_cast<xcb_window_t>(window), XCB_CW_EVENT_MASK, &events);
    // Polling for events does not send buffered requests, so without the flush the watch might
    // never begin.
    xcb_flush(watch_);
    if (openWindow(display_, window, visualId) && setSwapInterval(swapInterval)) return true;
    close();
    return false;
}

WindowSession::Lost WindowSession::lost(bool confirm) {
    if (gConnectionLost || xcb_connection_has_error(watch_) != 0) return Lost::kConnectionLost;
    while (xcb_generic_event_t* event = xcb_poll_for_event(watch_)) {
        // The top bit marks events sent by XSendEvent: 0x91 and 0x11 both give 17, DestroyNotify.
        // Type 0 is an error.
        uint8_t type = event->response_type & 0x7f;
        // A window destroyed before the watch began answers with BadWindow.
        if (type == XCB_DESTROY_NOTIFY) {
            destroyed_ = destroyed_ || reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window();
        } else if (type == 0) {
            destroyed_ = destroyed_ || reinterpret_cast<xcb_generic_error_t*>(event)->error_code == XCB_WINDOW;
        }
        std::free(event);
    }
    if (confirm && !destroyed_) {
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_get_geometry_reply(watch_, xcb_get_geometry(watch_, static_cast<xcb_drawable_t>(window())),
                                         &error));
        // GetGeometry takes any drawable, so a missing window answers BadDrawable here, not
        // BadWindow. No reply and no error means the connection broke, which the next check
        // catches.
        destroyed_ = error != nullptr && error->error_code == XCB_DRAWABLE;
        std::free(error);
    }
    if (xcb_connection_has_error(watch_) != 0) return Lost::kConnectionLost;
    return destroyed_ ? Lost::kWindowDestroyed : Lost::kNo;
}

void WindowSession::close() {
    EglSession::close();
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
    if (watch_ != nullptr) xcb_disconnect(watch_);
    watch_ = nullptr;
}
