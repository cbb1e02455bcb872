package com.quendar.orvik.host.run;

import java.util.concurrent.locks.LockSupport;

/**
 * --fps N: frame n is due N frames a second after the last; a late frame
 * moves the schedule on rather than hurrying the frames after it.
 */
final class Pacer {
    private final int fps; // 0: no pacing
    private long nextFrameNanos;

    Pacer(int fps, long startNanos) {
        this.fps = fps;
        this.nextFrameNanos = startNanos;
    }

    /** Waits, after a frame presented at nowNanos, until the next one is due. */
    void await(long nowNanos) {
        if (fps == 0) return;
        nextFrameNanos = Math.max(nextFrameNanos + 1_000_000_000L / fps, nowNanos);
        for (long wait = nextFrameNanos - nowNanos; wait > 0; wait = nextFrameNanos - System.nanoTime()) {
            LockSupport.parkNanos(wait);
        }
    }
}
