// An X11 window drawn through EGL on an X connection the render thread opens
// for itself: EGL never shares AWT's connection, and the two threads meet
// only in Xlib's process-wide state, which XInitThreads guards.
#ifndef ORVIK_HOST_X11_WINDOW_BACKEND_H
#define ORVIK_HOST_X11_WINDOW_BACKEND_H

#include <memory>
#include <string>
#include <vector>

#include "surface_backend.h"

struct _XDisplay;
struct xcb_connection_t;

class X11WindowBackend : public SurfaceBackend {
public:
    X11WindowBackend(unsigned long window, int swapInterval) : window_(window), swapInterval_(swapInterval) {}

    // The connection EGL opens its display on, and a second one that watches
    // the window. Fails saying why in egl.
    bool connect(EglCore& egl, const std::string& displayName);
    _XDisplay* display() const { return display_.get(); }
    // The first config in EGL's order (the most colour bits first) whose
    // native visual is the window's, of exactly the sizes wanted when given.
    bool chooseConfig(EglCore& egl, unsigned long visualId, const EglConfigSizes* wanted);
    bool createSurface(EglCore& egl, int width, int height) override;
    // The interval belongs to the surface: each new one (a surface event, a kept pause's resume) is given it again.
    bool afterMakeCurrent(EglCore& egl) override { return egl.setSwapInterval(swapInterval_); }
    unsigned long window() const { return window_; }

    enum class Lost { kNo, kWindowDestroyed, kConnectionLost };
    // Whether the window has gone from under the session: destroyed by
    // another client, or its X server gone (this connection's or AWT's).
    // Reads the watching connection without waiting; confirm asks the
    // server about the window, a round trip.
    Lost lost(bool confirm);

    // Once an X connection of this process has failed, Xlib's IO error
    // handling ends here rather than in exit(): on AWT's connection
    // (awtDisplay) the thread that hit it waits for the process to end, on
    // ours Xlib returns. Call before either connection could fail.
    static void catchConnectionLoss(_XDisplay* awtDisplay);
    static bool connectionLost();

    struct CloseDisplay {
        void operator()(_XDisplay* display) const;
    };

private:
    struct Disconnect {
        void operator()(xcb_connection_t* connection) const;
    };

    std::unique_ptr<_XDisplay, CloseDisplay> display_;
    // Sees the window's DestroyNotify, apart from the connection EGL uses,
    // whose events and errors Xlib and Mesa handle.
    std::unique_ptr<xcb_connection_t, Disconnect> watch_;
    // On the X11 platform a window surface takes the address of the window's XID.
    unsigned long window_;
    int swapInterval_;
    bool destroyed_ = false;
};

// The native visuals of the window configs of exactly wanted's sizes on the X
// display named, in EGL's order: the window must be made on one of them.
// None: false, and *failure says so with the configs there are.
bool x11ConfigVisuals(const std::string& displayName, const EglConfigSizes& wanted,
                      std::vector<unsigned long>* visuals, SessionFailure* failure);

#endif
