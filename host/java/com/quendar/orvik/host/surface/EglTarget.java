package com.quendar.orvik.host.surface;

import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.DebugListener;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.values.ContextHold;
import com.quendar.orvik.host.values.Size;

/** A surface drawn through one of our EGL sessions, headless or a window's: what both kinds share. */
abstract class EglTarget implements RenderTarget {
    final long session;
    private ConfigSizes config; // the session's one config, asked of EGL once

    EglTarget(long session) {
        this.session = session;
    }

    /** A window's surface as EGL has it now: the display server may have changed it. */
    Size surfaceSize() {
        int[] size = NativeHost.surfaceSize(session);
        return new Size(size[0], size[1]);
    }

    @Override
    public ConfigSizes config() {
        if (config == null) config = ConfigSizes.of(NativeHost.configSizes(session));
        return config;
    }

    @Override
    public String eglVendor() {
        return NativeHost.text(NativeHost.eglString(session, NativeHost.EGL_VENDOR));
    }

    @Override
    public String eglVersion() {
        return NativeHost.text(NativeHost.eglString(session, NativeHost.EGL_VERSION));
    }

    @Override
    public String startDebugOutput() {
        return NativeHost.startDebugOutput(session);
    }

    @Override
    public int takeDebugMessages(DebugListener listener) {
        return NativeHost.takeDebugMessages(session, listener);
    }

    @Override
    public void releaseContext() {
        NativeHost.releaseContext(session);
    }

    @Override
    public ContextHold keepContext() {
        return NativeHost.keepContext(session) == NativeHost.HELD_SURFACELESS ? ContextHold.SURFACELESS
                : ContextHold.PBUFFER_1X1;
    }

    @Override
    public void present(boolean readBack) {
        NativeHost.present(session);
    }

    @Override
    public void close() {
        NativeHost.close(session);
    }
}
