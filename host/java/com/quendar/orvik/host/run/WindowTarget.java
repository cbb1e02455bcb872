package com.quendar.orvik.host.run;

import com.quendar.orvik.host.cli.Size;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.natives.NativeWindow;

/** A window: the viewer's canvas drawn through EGL's X11 platform, on the render thread. */
final class WindowTarget implements RenderTarget {
    private static final long TITLE_EVERY_NANOS = 500_000_000L;

    private final long session;
    private final Viewer viewer;
    private long rateSince;
    private int framesSince;

    private WindowTarget(long session, Viewer viewer) {
        this.session = session;
        this.viewer = viewer;
        this.rateSince = System.nanoTime();
    }

    /** swapInterval 1 paces the frames by the display's refresh, 0 leaves pacing to the caller. */
    static WindowTarget open(Viewer viewer, int swapInterval) {
        return new WindowTarget(NativeWindow.open(viewer.canvas(), swapInterval), viewer);
    }

    @Override
    public String describe() {
        return "window 0x" + Long.toHexString(NativeWindow.windowId(session)) + " " + size()
                + " on EGL's X11 platform";
    }

    @Override
    public Size size() {
        int[] size = NativeWindow.surfaceSize(session);
        return new Size(size[0], size[1]);
    }

    @Override
    public ConfigSizes config() {
        return ConfigSizes.of(NativeWindow.configSizes(session));
    }

    @Override
    public String eglVendor() {
        return NativeHost.text(NativeWindow.eglString(session, NativeHost.EGL_VENDOR));
    }

    @Override
    public String eglVersion() {
        return NativeHost.text(NativeWindow.eglString(session, NativeHost.EGL_VERSION));
    }

    @Override
    public void present() {
        NativeWindow.present(session);
    }

    @Override
    public boolean stopRequested() {
        return viewer.closeRequested();
    }

    @Override
    public void framePresented(Size size, long nowNanos) {
        framesSince++;
        if (nowNanos - rateSince < TITLE_EVERY_NANOS) return;
        viewer.showRate(size, framesSince / ((nowNanos - rateSince) / 1e9));
        rateSince = nowNanos;
        framesSince = 0;
    }

    @Override
    public void close() {
        NativeWindow.close(session);
    }
}
