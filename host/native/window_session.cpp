#include "window_session.h"

#include <X11/Xlib.h>

WindowSession::~WindowSession() { close(); }

bool WindowSession::fail(const std::string& why) {
    error_ = why;
    close();
    return false;
}

bool WindowSession::open(const std::string& displayName, unsigned long window, unsigned long visualId,
                         int swapInterval) {
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) return fail("XOpenDisplay(\"" + displayName + "\") failed: no X server answered there");
    window_ = window;
    if (!egl_.openWindow(display_, window, visualId)) return fail(egl_.error());
    if (!egl_.setSwapInterval(swapInterval)) return fail(egl_.error());
    return true;
}

void WindowSession::close() {
    egl_.close();
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
    window_ = 0;
}
