package com.quendar.orvik.host.surface;

import com.quendar.orvik.host.natives.NativeWayland;
import com.quendar.orvik.host.values.ConfigName;
import com.quendar.orvik.host.values.Size;

/**
 * --wayland: an xdg-shell toplevel on the compositor WAYLAND_DISPLAY names,
 * drawn through EGL's Wayland platform on the thread that opened it. The
 * compositor's configure may give it another size, which the surface takes
 * at once and init once it has settled; a close from the compositor stops
 * the run after its frame.
 */
public final class WaylandTarget extends WindowedTarget {
    private final boolean fullscreen;

    private WaylandTarget(long session, boolean fullscreen) {
        super(session);
        this.fullscreen = fullscreen;
    }

    /** swapInterval 1 paces the frames by the compositor's frame callbacks, 0 leaves pacing to the caller. */
    public static WaylandTarget open(Size size, boolean fullscreen, int swapInterval, ConfigName config,
            boolean debug) {
        return new WaylandTarget(NativeWayland.open(size.width(), size.height(), fullscreen, WindowTitle.of(size),
                swapInterval, config == null ? null : config.sizes(), debug), fullscreen);
    }

    @Override
    public String describe() {
        return (fullscreen ? "fullscreen " : "") + "xdg-shell toplevel " + size() + " on " + NativeWayland.display()
                + " through EGL's Wayland platform";
    }

    // xdg-shell has the client choose its size, unless the compositor has
    // given it one (fullscreen, maximised): then the resize is refused.
    @Override
    public void resize(Size size) {
        NativeWayland.resize(session, size.width(), size.height());
    }

    @Override
    public boolean stopRequested() {
        return (NativeWayland.poll(session) & NativeWayland.CLOSED) != 0;
    }

    @Override
    public String lost(boolean confirm) {
        int state = NativeWayland.poll(session);
        if ((state & NativeWayland.CONNECTION_LOST) != 0) {
            return "the connection to the compositor " + NativeWayland.display() + " was lost";
        }
        if ((state & NativeWayland.FRAMES_STOPPED) != 0) {
            return "the compositor " + NativeWayland.display() + " sent no frame callback within "
                    + NativeWayland.TIMEOUT_MILLIS / 1000 + " s (an output idle, off or gone)";
        }
        return null;
    }

    @Override
    void setTitle(String text) {
        NativeWayland.setTitle(session, text);
    }
}
