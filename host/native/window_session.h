// An X11 window drawn through EGL on an X connection the render thread opens
// for itself: EGL never shares AWT's connection, and the two threads meet
// only in Xlib's process-wide state, which XInitThreads guards.
#ifndef ORVIK_HOST_WINDOW_SESSION_H
#define ORVIK_HOST_WINDOW_SESSION_H

#include <string>

#include "egl_session.h"

struct _XDisplay;

class WindowSession : public EglSession {
public:
    WindowSession() = default;
    ~WindowSession() override;

    // Connects to displayName, then opens EGL's X11 platform on that
    // connection and a surface for the window (whose visual is visualId),
    // current on this thread with this swap interval. On failure returns
    // false, says why in error() and holds nothing.
    bool open(const std::string& displayName, unsigned long window, unsigned long visualId, int swapInterval);
    // EGL first, then the connection it was opened on.
    void close() override;

private:
    _XDisplay* display_ = nullptr;
};

#endif
