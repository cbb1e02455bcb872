package com.quendar.orvik.host.surface;

import com.quendar.orvik.host.values.ConfigName;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.natives.DisplayAhead;
import com.quendar.orvik.host.natives.NativeHost;

/** Headless: a pbuffer on EGL's surfaceless platform, which needs no display server. */
public final class PbufferTarget extends EglTarget {
    private Size size;

    private PbufferTarget(long session, Size size) {
        super(session);
        this.size = size;
    }

    // The display may be starting on a thread of its own; its wait is EGL's set-up.
    /** config: the config's sizes exactly, null for the default one. */
    public static PbufferTarget open(Size size, ConfigName config) {
        DisplayAhead.await(0);
        return new PbufferTarget(NativeHost.openHeadless(size.width(), size.height(),
                config == null ? null : config.sizes()), size);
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
    public Size largestSize() {
        int[] max = NativeHost.maxPbufferSize(session);
        return new Size(max[0], max[1]);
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
    public void restoreContext() {
        NativeHost.restoreContext(session, size.width(), size.height());
    }

    // A pbuffer shows nothing, so presenting waits for the frame to be drawn:
    // frame times then measure the GL, not how fast commands queue up. A read
    // has waited already; a glFinish after it costs zink and virgl another
    // round trip to the device for nothing.
    @Override
    public void present(boolean readBack) {
        if (!readBack) NativeHost.finish();
        super.present(readBack);
    }
}
