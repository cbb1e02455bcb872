package com.quendar.orvik.host.run;

import java.util.concurrent.TimeUnit;
import org.HdrHistogram.Histogram;

/**
 * How long each frame took, from the call to step() until the frame was
 * presented, in a histogram of fixed size (about 200 KB): 1 us to an hour
 * at three significant digits, however long the run goes on.
 */
final class FrameTimes {
    private static final long LOWEST_NANOS = 1_000;
    private static final long HIGHEST_NANOS = TimeUnit.HOURS.toNanos(1);

    private final Histogram nanos = new Histogram(LOWEST_NANOS, HIGHEST_NANOS, 3);

    void add(long frameNanos) {
        nanos.recordValue(Math.max(0, Math.min(frameNanos, HIGHEST_NANOS)));
    }

    /** The percentile, in milliseconds, within 0.1%; 0 before any frame. */
    double percentileMillis(double percent) {
        if (nanos.getTotalCount() == 0) return 0;
        return nanos.medianEquivalentValue(nanos.getValueAtPercentile(percent)) / 1e6;
    }
}
