package com.quendar.orvik.host.surface;

import com.quendar.orvik.host.values.ContextHold;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.DebugListener;

/**
 * The surface frames are drawn to, with its EGL context current on the thread
 * that opened it; every call comes from that thread.
 */
public interface RenderTarget extends AutoCloseable {
    /** For the first line of the run, e.g. "pbuffer 480x800 on EGL's surfaceless platform". */
    String describe();

    /** The surface's size now: a window's follows the window, a pbuffer's never changes. */
    Size size();

    /** The EGL config the session draws with, one for its whole life. */
    ConfigSizes config();

    /** The largest size the surface can take, or null where the platform sets no limit of its own. */
    default Size largestSize() {
        return null;
    }

    String eglVendor();

    String eglVersion();

    /**
     * Hands the finished frame over; returns once the frame may be reused.
     * readBack: its pixels were read already, which waited for it to be drawn.
     */
    void present(boolean readBack);

    /** The surface takes this size: a pbuffer made anew, a window resized; returns once it has it. */
    void resize(Size size);

    /** The surface is destroyed and made again at its size, the context kept current on it. */
    void replaceSurface();

    /** The context and surface are destroyed, as when the platform pauses the application. */
    void releaseContext();

    /** A new context and surface on the same display and config, current, as on resume. */
    void restoreContext();

    /**
     * The surface is destroyed and the context stays, current without it, as when the platform pauses an
     * application that keeps its context; returns what holds it current. replaceSurface gives the same context
     * its next surface.
     */
    ContextHold keepContext();

    /**
     * --gl-debug, with the context current: the driver's messages queued from now on, in this context and
     * every one restoreContext makes. Null when the context is a debug one, else what falls short, in one line.
     */
    String startDebugOutput();

    /** The driver's messages queued since the last call, to the listener in order; returns how many were dropped. */
    int takeDebugMessages(DebugListener listener);

    /** Whether the run is to end before the next frame, as when its window was closed. */
    default boolean stopRequested() {
        return false;
    }

    /**
     * Why the surface is gone from under the run (a window destroyed, its X
     * server lost), or null; confirm asks the display server itself, which
     * takes a round trip, rather than reading what it has sent.
     */
    default String lost(boolean confirm) {
        return null;
    }

    /** Called after each frame is presented, with the size it was drawn at. */
    default void framePresented(Size size, long nowNanos) {}

    @Override
    void close();
}
