// An X11 window drawn through EGL on an X connection the render thread opens
// for itself: EGL never shares AWT's connection, and the two threads meet
// only in Xlib's process-wide state, which XInitThreads guards.
#ifndef ORVIK_HOST_WINDOW_SESSION_H
#define ORVIK_HOST_WINDOW_SESSION_H

#include <string>

#include "egl_session.h"

struct _XDisplay;
struct xcb_connection_t;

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

    enum class Lost { kNo, kWindowDestroyed, kConnectionLost };
    // Whether the window has gone from under the session: destroyed by
    // another client, or its X server gone (this connection's or AWT's).
    // Reads a watching connection of its own without waiting; confirm asks
    // the server about the window, a round trip.
    Lost lost(bool confirm);

    // Once an X connection of this process has failed, Xlib's IO error
    // handling ends here rather than in exit(): on AWT's connection
    // (awtDisplay) the thread that hit it waits for the process to end, on
    // ours Xlib returns. Call before either connection could fail.
    static void catchConnectionLoss(_XDisplay* awtDisplay);
    static bool connectionLost();

private:
    _XDisplay* display_ = nullptr;
    // Sees the window's DestroyNotify, apart from the connection EGL uses,
    // whose events and errors Xlib and Mesa handle.
    xcb_connection_t* watch_ = nullptr;
    bool destroyed_ = false;
};

#endif
