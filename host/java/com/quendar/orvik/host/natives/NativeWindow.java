package com.quendar.orvik.host.natives;

import com.quendar.orvik.NativeLibrary;
import java.awt.Canvas;

/**
 * liborvikwindow.so: the canvas's X11 window through JAWT, and EGL on it.
 * Every call but initX11Threads comes from the render thread; EGL failures
 * throw {@link GraphicsException}.
 */
public final class NativeWindow {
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
     * display, makes a window surface with a config on the window's visual and
     * makes it current on this thread; returns the session's handle.
     */
    public static native long open(Canvas canvas, int swapInterval);

    /** eglSwapBuffers: shows the frame; paced by the display when the swap interval is 1. */
    public static native void present(long session);

    /** The surface's width and height now. */
    public static native int[] surfaceSize(long session);

    /** The X window the surface draws to. */
    public static native long windowId(long session);

    /** Red, green, blue, alpha, depth and stencil bits of the session's config. */
    public static native int[] configSizes(long session);

    /** eglQueryString's answer as bytes, or null. */
    public static native byte[] eglString(long session, int name);

    /** Releases EGL, then the X connection. */
    public static native void close(long session);

    /** The window's surface goes and a new one takes its place, the context kept current on it. */
    public static native void replaceSurface(long session);

    /** Destroys the context and the window's surface; the window and the X connection stay. */
    public static native void releaseContext(long session);

    /** A new context and surface on the same window, display and config, current on this thread. */
    public static native void restoreContext(long session);
}
