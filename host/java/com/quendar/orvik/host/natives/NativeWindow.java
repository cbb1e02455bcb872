package com.quendar.orvik.host.natives;

import com.quendar.orvik.NativeLibrary;
import java.awt.Canvas;

/**
 * liborvikwindow.so: the canvas's X11 window through JAWT, and EGL on it; the
 * session it opens is one {@link NativeHost}'s session natives take. Every
 * call but initX11Threads comes from the render thread; EGL failures throw
 * {@link GraphicsException}.
 */
public final class NativeWindow {
    public static final int WINDOW_DESTROYED = 1;
    public static final int CONNECTION_LOST = 2;

    static {
        // liborvikwindow.so needs libjawt.so, which only the JVM knows where to find.
        System.loadLibrary("jawt");
        NativeLibrary.load("orvikwindow");
    }

    private NativeWindow() {}

    /** Lets the render thread use Xlib beside AWT's threads; must come before AWT's first X call. */
    public static native void initX11Threads();

    /**
     * Reads the canvas's X window under the JAWT lock, then connects to its
     * display, makes a window surface with a config on the window's visual (of
     * config's sizes exactly, unless null) and makes it current on this
     * thread; returns the session's handle.
     */
    public static native long open(Canvas canvas, int swapInterval, int[] config);

    /** Every config of EGL's display on the X display named, as NativeHost.headlessConfigRows gives them. */
    public static native int[] configRows(String display);

    /**
     * The native visuals of the window configs of exactly config's sizes
     * (ConfigName.sizes()) on the X display named, in EGL's order; for none
     * throws {@link ConfigMissingException}.
     */
    public static native long[] configVisuals(String display, int[] config);

    /** The X window the surface draws to. */
    public static native long windowId(long session);

    /**
     * 0 while the window is there, WINDOW_DESTROYED once another client
     * destroyed it, CONNECTION_LOST once the X server went away; confirm asks
     * the server (a round trip) rather than reading the events it sent.
     */
    public static native int lost(long session, boolean confirm);

    /** Whether an X connection of the process, AWT's or the render thread's, was lost. */
    public static native boolean connectionLost();
}
