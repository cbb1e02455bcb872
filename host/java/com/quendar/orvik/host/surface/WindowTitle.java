package com.quendar.orvik.host.surface;

import com.quendar.orvik.host.values.Size;
import java.util.Locale;

/**
 * The title of the window a run draws to, X11's or Wayland's: "orvik
 * 480x800", then its size and frames/s, renewed twice a second.
 */
final class WindowTitle {
    private static final String NAME = "orvik";
    private static final long EVERY_NANOS = 500_000_000L;

    private long since;
    private int frames;

    WindowTitle(long nowNanos) {
        since = nowNanos;
    }

    static String of(Size size) {
        return NAME + " " + size;
    }

    /** After each frame presented: the title to show now, or null while the last one stands. */
    String framePresented(Size size, long nowNanos) {
        frames++;
        if (nowNanos - since < EVERY_NANOS) return null;
        String title = String.format(Locale.ROOT, "%s %s, %.0f frames/s", NAME, size,
                frames / ((nowNanos - since) / 1e9));
        since = nowNanos;
        frames = 0;
        return title;
    }
}
