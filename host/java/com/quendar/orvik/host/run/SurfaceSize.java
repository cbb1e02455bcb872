package com.quendar.orvik.host.run;

import com.quendar.orvik.host.values.Size;

/**
 * The size init was last given, and the surface's size as a window manager
 * changes it. A new size settles once it has held for a while: a drag calls
 * init once, after it ends.
 */
final class SurfaceSize {
    static final long SETTLE_NANOS = 250_000_000L;

    private Size drawn;
    private Size seen; // the surface's size when last looked at, and since when
    private long seenSince;

    SurfaceSize(Size drawn, long nowNanos) {
        this.drawn = drawn;
        this.seen = drawn;
        this.seenSince = nowNanos;
    }

    Size drawn() {
        return drawn;
    }

    /** Whether the surface has held a size other than init's for long enough. */
    boolean settled(Size size, long nowNanos) {
        if (!size.equals(seen)) {
            seen = size;
            seenSince = nowNanos;
        }
        return !size.equals(drawn) && nowNanos - seenSince >= SETTLE_NANOS;
    }

    /** init has been called with this size. */
    void initialised(Size size, long nowNanos) {
        drawn = size;
        seen = size;
        seenSince = nowNanos;
    }
}
