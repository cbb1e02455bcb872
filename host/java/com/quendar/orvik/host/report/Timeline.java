package com.quendar.orvik.host.report;

import java.util.Arrays;
import java.util.function.LongToIntFunction;

/**
 * The frame times and the events along a run, in a fixed number of spans of
 * frames whatever the run's length: each span keeps its fastest and slowest
 * frame, a log-scale tally of its times for the median, and how many frames
 * were rejected and events played in it. When a frame falls past the last
 * span, neighbouring spans merge and each covers twice as many frames.
 */
final class Timeline {
    static final int SPANS = 1024;
    /** The tally's bins: from 1 us to 10^7 ms, 64 a decade (about 3.7% apart). */
    private static final int PER_DECADE = 64;
    private static final int LOWEST_DECADE = -3;
    private static final int BINS = 10 * PER_DECADE;

    /** A pixel column's share of the run: its frames' times, rejections and events. */
    record Column(long frames, double min, double median, double max, long rejected, long events, long firstFrame,
            long lastFrame) {}

    private long base = Long.MIN_VALUE; // the frame the first span starts at, once one is seen
    private long width = 1; // frames per span
    private final long[] count = new long[SPANS];
    private final double[] min = new double[SPANS];
    private final double[] max = new double[SPANS];
    private final long[] rejected = new long[SPANS];
    private final long[] events = new long[SPANS];
    private final int[] bins = new int[SPANS * BINS];

    Timeline() {
        Arrays.fill(min, Double.POSITIVE_INFINITY);
        Arrays.fill(max, Double.NEGATIVE_INFINITY);
    }

    void frame(long frame, double ms, boolean wasRejected) {
        int s = span(frame);
        count[s]++;
        min[s] = Math.min(min[s], ms);
        max[s] = Math.max(max[s], ms);
        bins[s * BINS + bin(ms)]++;
        if (wasRejected) rejected[s]++;
    }

    /** A resize or lifecycle event before the frame. */
    void event(long frame) {
        events[span(frame)]++;
    }

    /**
     * The run in columns, each the spans whose first frame columnOf puts in
     * it; a column with neither frames nor events is null.
     */
    Column[] columns(int columns, LongToIntFunction columnOf) {
        long[] frames = new long[columns];
        double[] lo = new double[columns];
        double[] hi = new double[columns];
        long[] rejects = new long[columns];
        long[] marks = new long[columns];
        long[] first = new long[columns];
        long[] last = new long[columns];
        int[] tally = new int[columns * BINS];
        Arrays.fill(lo, Double.POSITIVE_INFINITY);
        Arrays.fill(hi, Double.NEGATIVE_INFINITY);
        Arrays.fill(first, Long.MAX_VALUE);
        Arrays.fill(last, Long.MIN_VALUE);
        if (base == Long.MIN_VALUE) return new Column[columns];
        for (int s = 0; s < SPANS; s++) {
            if (count[s] == 0 && events[s] == 0) continue;
            long from = base + s * width;
            int c = Math.max(0, Math.min(columnOf.applyAsInt(from), columns - 1));
            frames[c] += count[s];
            lo[c] = Math.min(lo[c], min[s]);
            hi[c] = Math.max(hi[c], max[s]);
            rejects[c] += rejected[s];
            marks[c] += events[s];
            first[c] = Math.min(first[c], from);
            last[c] = Math.max(last[c], from + width - 1);
            for (int b = 0; b < BINS; b++) tally[c * BINS + b] += bins[s * BINS + b];
        }
        Column[] result = new Column[columns];
        for (int c = 0; c < columns; c++) {
            if (frames[c] == 0 && marks[c] == 0) continue;
            double median = frames[c] == 0 ? Double.NaN : median(tally, c * BINS, frames[c], lo[c], hi[c]);
            result[c] = new Column(frames[c], lo[c], median, hi[c], rejects[c], marks[c], first[c], last[c]);
        }
        return result;
    }

    // The middle frame's bin, at its middle, and never outside the frames' own range.
    private static double median(int[] tally, int offset, long frames, double lo, double hi) {
        long rank = frames / 2;
        long seen = 0;
        for (int b = 0; b < BINS; b++) {
            seen += tally[offset + b];
            if (seen > rank) {
                double ms = Math.pow(10, LOWEST_DECADE + (b + 0.5) / PER_DECADE);
                return Math.max(lo, Math.min(hi, ms));
            }
        }
        return hi;
    }

    private static int bin(double ms) {
        if (!(ms > 0)) return 0;
        int b = (int) Math.floor((Math.log10(ms) - LOWEST_DECADE) * PER_DECADE);
        return Math.max(0, Math.min(b, BINS - 1));
    }

    // A frame before the first span's counts in it.
    private int span(long frame) {
        if (base == Long.MIN_VALUE) base = frame;
        long s = Math.max(0, frame - base) / width;
        while (s >= SPANS) {
            merge();
            s = Math.max(0, frame - base) / width;
        }
        return (int) s;
    }

    private void merge() {
        for (int s = 0; s < SPANS / 2; s++) {
            int a = 2 * s;
            int b = 2 * s + 1;
            count[s] = count[a] + count[b];
            min[s] = Math.min(min[a], min[b]);
            max[s] = Math.max(max[a], max[b]);
            rejected[s] = rejected[a] + rejected[b];
            events[s] = events[a] + events[b];
            for (int i = 0; i < BINS; i++) bins[s * BINS + i] = bins[a * BINS + i] + bins[b * BINS + i];
        }
        for (int s = SPANS / 2; s < SPANS; s++) {
            count[s] = 0;
            min[s] = Double.POSITIVE_INFINITY;
            max[s] = Double.NEGATIVE_INFINITY;
            rejected[s] = 0;
            events[s] = 0;
        }
        Arrays.fill(bins, SPANS / 2 * BINS, SPANS * BINS, 0);
        width *= 2;
    }
}
