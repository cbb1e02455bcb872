#include "window_session.h"

#include <X11/Xlib.h>

WindowSession::~WindowSession() { close(); }

bool WindowSession::open(const std::string& displayName, unsigned long window, unsigned long visualId,
                         int swapInterval) {
    display_ = XOpenDisplay(displayName.c_str());
    if (display_ == nullptr) {
        setError("XOpenDisplay(\"" + displayName + "\") failed: no X server answered there");
        return false;
    }
    if (openWindow(display_, window, visualId) && setSwapInterval(swapInterval)) return true;
    close();
    return false;
}

void WindowSession::close() {
    EglSession::close();
    if (display_ != nullptr) XCloseDisplay(display_);
    display_ = nullptr;
}
