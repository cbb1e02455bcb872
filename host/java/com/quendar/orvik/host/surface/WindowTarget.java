package com.quendar.orvik.host.surface;

import com.quendar.orvik.host.values.ConfigName;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.natives.NativeWindow;
import java.util.concurrent.locks.LockSupport;

/** A window: the viewer's canvas drawn through EGL's X11 platform, on the render thread. */
public final class WindowTarget extends WindowedTarget {
    /** How long a window may take to show the size asked for before the run gives up. */
    private static final long RESIZE_TIMEOUT_NANOS = 5_000_000_000L;
    private static final long RESIZE_POLL_NANOS = 1_000_000L;

    private final Viewer viewer;

    private WindowTarget(long session, Viewer viewer) {
        super(session);
        this.viewer = viewer;
    }

    /**
     * swapInterval 1 paces the frames by the display's refresh, 0 leaves
     * pacing to the caller; config: the config's sizes exactly, null for the
     * default one on the window's visual; debug: a debug context (--gl-debug).
     */
    public static WindowTarget open(Viewer viewer, int swapInterval, ConfigName config, boolean debug) {
        return new WindowTarget(NativeWindow.open(viewer.canvas(), swapInterval,
                config == null ? null : config.sizes(), debug), viewer);
    }

    @Override
    public String describe() {
        return "window 0x" + Long.toHexString(NativeWindow.windowId(session)) + " " + size()
                + " on EGL's X11 platform";
    }

    // The window is asked for the size through AWT, which owns it; the X
    // server resizes it in its own time, and the surface follows.
    @Override
    public void resize(Size size) {
        // AWT, asked for the size its window has, waits for an X event that never comes and then loses the
        // next size asked for.
        if (size().equals(size)) return;
        viewer.resizeCanvas(size);
        long deadline = System.nanoTime() + RESIZE_TIMEOUT_NANOS;
        while (!size().equals(size)) {
            if (System.nanoTime() > deadline) {
                throw new GraphicsException("the window did not take the size " + size + " within "
                        + RESIZE_TIMEOUT_NANOS / 1_000_000_000L + " s; it is " + size()
                        + " (a window manager may hold it)");
            }
            LockSupport.parkNanos(RESIZE_POLL_NANOS);
        }
    }

    @Override
    public boolean stopRequested() {
        return viewer.closeRequested();
    }

    @Override
    public String lost(boolean confirm) {
        return switch (NativeWindow.lost(session, confirm)) {
            case NativeWindow.WINDOW_DESTROYED -> "the window was destroyed by another client";
            case NativeWindow.CONNECTION_LOST -> "the connection to the X server " + System.getenv("DISPLAY") + " was lost";
            default -> null;
        };
    }

    @Override
    void setTitle(String text) {
        viewer.setTitle(text);
    }
}
