package com.quendar.orvik.host.surface;

import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.values.Size;

/**
 * A window's surface, X11's or Wayland's: it takes the window's size, which
 * the display server may change, and the window's title says the frame rate.
 */
abstract class WindowedTarget extends EglTarget {
    private final WindowTitle title = new WindowTitle(System.nanoTime());

    WindowedTarget(long session) {
        super(session);
    }

    /** Sets the window's title. */
    abstract void setTitle(String text);

    @Override
    public Size size() {
        return surfaceSize();
    }

    // A window's surface takes the window's size: none is given.
    @Override
    public void replaceSurface() {
        NativeHost.replaceSurface(session, 0, 0);
    }

    @Override
    public void restoreContext() {
        NativeHost.restoreContext(session, 0, 0);
    }

    @Override
    public void framePresented(Size size, long nowNanos) {
        String text = title.framePresented(size, nowNanos);
        if (text != null) setTitle(text);
    }
}
