package com.quendar.orvik.host.console;

import com.quendar.orvik.host.values.Decimals;
/**
 * "frame n of N, F frames/s" ("frame n, F frames/s" for a run with no end)
 * once a run has gone on for a while: redrawn ten times a second on a
 * terminal, every few seconds into a file or pipe.
 */
public final class Progress {
    private static final long FIRST_AFTER_NANOS = 500_000_000L;
    private static final long TERMINAL_EVERY_NANOS = 100_000_000L;
    private static final long FILE_EVERY_NANOS = 5_000_000_000L;

    private final Printer printer;
    private final int total;
    private final long start;
    private final long every;
    private long next;

    /** total 0: the run goes on until it is stopped. */
    public Progress(Printer printer, int total, long startNanos) {
        this.printer = printer;
        this.total = total;
        this.start = startNanos;
        this.every = printer.terminal() ? TERMINAL_EVERY_NANOS : FILE_EVERY_NANOS;
        this.next = startNanos + Math.min(FIRST_AFTER_NANOS, every);
    }

    public void frameDone(int frame, long nowNanos) {
        if (nowNanos < next || frame == total) return;
        next = nowNanos + every;
        double seconds = (nowNanos - start) / 1e9;
        String of = total == 0 ? "" : " of " + total;
        printer.progress("frame " + frame + of + ", " + Decimals.fixed(frame / seconds, 0) + " frames/s");
    }

    public void finish() {
        printer.clearProgress();
    }
}
