package com.quendar.orvik.host.values;

import java.util.concurrent.TimeUnit;
import org.HdrHistogram.Histogram;
import org.HdrHistogram.HistogramIterationValue;

/**
 * How long each frame took, in a histogram of fixed size (about 200 KB): 1 us
 * to an hour at three significant digits, however long the run goes on. The
 * run fills it as it draws, and the report's reader from the frames it reads,
 * so both give the same percentiles.
 */
public final class FrameTimes {
    private static final long LOWEST_NANOS = 1_000;
    private static final long HIGHEST_NANOS = TimeUnit.HOURS.toNanos(1);

    private final Histogram nanos = new Histogram(LOWEST_NANOS, HIGHEST_NANOS, 3);

    /** A count of frames that took about millis each. */
    public interface Bin {
        void take(double millis, long frames);
    }

    public void add(long frameNanos) {
        nanos.recordValue(Math.max(0, Math.min(frameNanos, HIGHEST_NANOS)));
    }

    public long count() {
        return nanos.getTotalCount();
    }

    /** The percentile, in milliseconds, within 0.1%; 0 before any frame. */
    public double percentileMillis(double percent) {
        if (nanos.getTotalCount() == 0) return 0;
        return nanos.medianEquivalentValue(nanos.getValueAtPercentile(percent)) / 1e6;
    }

    /** Each of the histogram's bins that holds frames, from the fastest. */
    public void bins(Bin bin) {
        for (HistogramIterationValue v : nanos.recordedValues()) {
            bin.take(nanos.medianEquivalentValue(v.getValueIteratedTo()) / 1e6, v.getCountAtValueIteratedTo());
        }
    }
}
