package com.quendar.orvik.host.run;

import java.util.Arrays;

/** How long each frame took, from the call to step() until the frame was presented. */
final class FrameTimes {
    private long[] nanos = new long[256];
    private int count;

    void add(long frameNanos) {
        if (count == nanos.length) nanos = Arrays.copyOf(nanos, count * 2);
        nanos[count++] = frameNanos;
    }

    /** The nearest-rank percentile, in milliseconds; 0 before any frame. */
    double percentileMillis(double percent) {
        if (count == 0) return 0;
        long[] sorted = Arrays.copyOf(nanos, count);
        Arrays.sort(sorted);
        int rank = (int) Math.ceil(percent / 100 * count);
        return sorted[Math.max(rank, 1) - 1] / 1e6;
    }
}
