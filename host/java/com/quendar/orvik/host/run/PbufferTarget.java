package com.quendar.orvik.host.run;

import com.quendar.orvik.host.cli.Size;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.NativeHost;

/** Headless: a pbuffer on EGL's surfaceless platform, which needs no display server. */
public final class PbufferTarget implements RenderTarget {
    private final long session;
    private Size size;

    private PbufferTarget(long session, Size size) {
        this.session = session;
        this.size = size;
    }

    public static PbufferTarget open(Size size) {
        return new PbufferTarget(NativeHost.openHeadless(size.width(), size.height()), size);
    }

    @Override
    public String describe() {
        return "pbuffer " + size + " on EGL's surfaceless platform";
    }

    @Override
    public Size size() {
        return size;
    }

    @Override
    public ConfigSizes config() {
        return ConfigSizes.of(NativeHost.configSizes(session));
    }

    @Override
    public String eglVendor() {
        return NativeHost.text(NativeHost.eglString(session, NativeHost.EGL_VENDOR));
    }

    @Override
    public String eglVersion() {
        return NativeHost.text(NativeHost.eglString(session, NativeHost.EGL_VERSION));
    }

    // A pbuffer has one size for good: a new size is a new pbuffer.
    @Override
    public void resize(Size newSize) {
        NativeHost.replaceSurface(session, newSize.width(), newSize.height());
        size = newSize;
    }

    @Override
    public void replaceSurface() {
        NativeHost.replaceSurface(session, size.width(), size.height());
    }

    @Override
    public void releaseContext() {
        NativeHost.releaseContext(session);
    }

    @Override
    public void restoreContext() {
        NativeHost.restoreContext(session, size.width(), size.height());
    }

    // A pbuffer shows nothing, so presenting waits for the frame to be drawn:
    // frame times then measure the GL, not how fast commands queue up.
    @Override
    public void present() {
        NativeHost.finish();
        NativeHost.present(session);
    }

    @Override
    public void close() {
        NativeHost.close(session);
    }
}
