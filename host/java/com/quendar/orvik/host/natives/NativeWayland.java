package com.quendar.orvik.host.natives;

import com.quendar.orvik.NativeLibrary;

/**
 * liborvikwayland.so: an xdg-shell toplevel on the compositor WAYLAND_DISPLAY
 * names, and EGL's Wayland platform on it; the session it opens is one
 * {@link NativeHost}'s session natives take. Every call comes from the
 * render thread; failures throw {@link GraphicsException}.
 */
public final class NativeWayland {
    /** poll's bits: the compositor asked the window to close. */
    public static final int CLOSED = 1;
    /** The connection to the compositor failed: it went away, or broke the protocol. */
    public static final int CONNECTION_LOST = 2;
    /** No frame callback came within TIMEOUT_MILLIS of a frame presented. */
    public static final int FRAMES_STOPPED = 4;
    /** How long the compositor may take to answer or to call a frame back. */
    public static final int TIMEOUT_MILLIS = 5000;

    static {
        NativeLibrary.load("orvikwayland");
    }

    private NativeWayland() {}

    /**
     * Connects, opens a toplevel with this title (fullscreen if asked), waits
     * for the compositor's first configure and makes a surface current on
     * this thread at the size it gave, or width x height when it left the
     * size to the window. swapInterval 1 waits for each frame's callback; 0
     * never waits. Returns the session's handle.
     */
    public static native long open(int width, int height, boolean fullscreen, String title, int swapInterval,
            int[] config);

    /** Every config of EGL's display on the compositor, as NativeHost.headlessConfigRows gives them. */
    public static native int[] configRows();

    /** Reads what the compositor sent, without waiting; a configure's size is taken. Returns the bits above. */
    public static native int poll(long session);

    /** The window takes this size, unless the compositor holds it at one of its own (then it throws). */
    public static native void resize(long session, int width, int height);

    public static native void setTitle(long session, String title);

    /** The compositor's socket libwayland connects to: WAYLAND_DISPLAY, else its default. */
    public static native String display();
}
