package com.quendar.orvik.host.oracle;

import java.util.Arrays;
import java.util.List;

/**
 * Reads the probes off each finished frame in whichever of two ways this GL
 * does faster: one read of the whole frame, or one read per probe. Both read
 * the same pixels of the same frame once it is drawn; only the cost differs,
 * by about ten times either way. Mesa's CPU rasterizers read a pixel for next
 * to nothing once the frame is done, and copying the whole frame costs them
 * more than drawing it; zink and virgl wait on a copy for every read, so
 * eleven reads cost eleven waits. The first frames try each way in turn, and
 * the cheaper keeps the run; they are tried once more from frame
 * {@link #SECOND_ROUND}, as the first round runs while the JVM still
 * interprets the reading code, which at small sizes costs more than the reads.
 */
public final class ProbeReads {
    /** Frames each way is tried on, after the first frame (which pays for first use). */
    static final int TRIALS = 3;
    /** The renderer's frame from which both ways are tried again, once the JIT has compiled the reading code. */
    static final int SECOND_ROUND = 500;

    private final long[] wholeNanos = new long[TRIALS];
    private final long[] eachNanos = new long[TRIALS];
    private int tried; // frames tried, the two ways alternating
    private Boolean whole; // the way chosen, null until the first round ends
    private boolean trying = true;
    private boolean secondRound;
    private FrameImage frame; // the frame read into, kept for the next frame of its size
    private GlPixels pixels;

    /**
     * The probes frame n fails, none when it is right. An image of the frame
     * already read (for a PNG) is checked instead of reading again.
     */
    public List<Mismatch> check(Oracle oracle, int n, int width, int height, FrameImage alreadyRead) {
        if (alreadyRead != null) return oracle.check(n, alreadyRead);
        if (!trying && !secondRound && n >= SECOND_ROUND) {
            secondRound = true;
            trying = true;
            tried = 0;
        }
        if (!trying) return oracle.check(n, whole ? wholeFrame(width, height) : eachProbe(width, height));
        // A pixel read first waits for the frame to be drawn, so that the time
        // taken after it is reading alone. Not glFinish: on a window that has
        // just been resized it can hand the read a buffer other than the frame's.
        Probe first = oracle.probes().get(0);
        eachProbe(width, height).argb(first.x(), first.y());
        boolean readWhole = tried % 2 == 1;
        long start = System.nanoTime();
        List<Mismatch> mismatches = oracle.check(n, readWhole ? wholeFrame(width, height) : eachProbe(width, height));
        if (n > 1) record(readWhole, System.nanoTime() - start);
        return mismatches;
    }

    /**
     * "the whole frame" or "each probe", once chosen: null while the first
     * frames try both, the first choice while the second round tries again.
     */
    public String chosen() {
        return whole == null ? null : whole ? "the whole frame in one read" : "each probe in a read of its own";
    }

    /** The median time of a frame's reads each way, in milliseconds, once chosen. */
    public double[] medianMillis() {
        return new double[] {median(wholeNanos) / 1e6, median(eachNanos) / 1e6};
    }

    private FrameImage wholeFrame(int width, int height) {
        if (frame == null || frame.width() != width || frame.height() != height) frame = new FrameImage(width, height);
        return frame.read();
    }

    private GlPixels eachProbe(int width, int height) {
        if (pixels == null || pixels.width() != width || pixels.height() != height) pixels = new GlPixels(width, height);
        return pixels;
    }

    private void record(boolean readWhole, long nanos) {
        (readWhole ? wholeNanos : eachNanos)[tried / 2] = nanos;
        tried++;
        if (tried == 2 * TRIALS) {
            trying = false;
            whole = median(wholeNanos) < median(eachNanos);
            if (!whole) frame = null; // 4 bytes a pixel no longer needed
        }
    }

    private static long median(long[] nanos) {
        long[] sorted = nanos.clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2];
    }
}
