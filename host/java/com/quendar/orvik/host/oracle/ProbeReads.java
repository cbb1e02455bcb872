package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.values.Decimals;
import java.util.Arrays;
import java.util.List;

/**
 * Reads the probes off each finished frame. What costs a GL is the number of
 * round trips, not the bytes: zink waits on a staging copy for every read,
 * virgl on its server, so the probes lie in a band of a few rows that one
 * read brings back. Which order of bytes reads fastest is the GL's own
 * affair: zink on lavapipe converts RGBA with a blit, and on SwiftShader
 * either order has measured the cheaper. So where the GL offers BGRA the first
 * frames try each order in turn and the cheaper keeps the run; they are tried
 * once more from frame {@link #SECOND_ROUND}, as the first round runs while
 * the JVM still interprets the reading code.
 */
public final class ProbeReads {
    /** Frames each order is tried on, after the first frame (which pays for first use). */
    static final int TRIALS = 5;
    /** The renderer's frame from which both orders are tried again, once the JIT has compiled the reading code. */
    static final int SECOND_ROUND = 500;

    private final long[][] nanos = new long[ReadPlan.values().length][TRIALS];
    private List<ReadPlan> plans; // those this GL reads, known at the first frame
    private ReadPlan plan; // the one chosen, null until the first round ends
    private int tried; // frames tried, the plans alternating
    private boolean trying = true;
    private boolean secondRound;
    private FrameImage band; // the rows read into, kept for the next frame of its size

    /**
     * The probes frame n fails, none when it is right. An image of the frame
     * already read (for a PNG) is checked instead of reading again.
     */
    public List<Mismatch> check(Oracle oracle, int n, FrameImage alreadyRead) {
        if (alreadyRead != null) return oracle.check(n, alreadyRead);
        if (band == null || band.width() != oracle.width() || band.height() != oracle.height()) {
            band = new FrameImage(oracle.width(), oracle.height(), oracle.band());
        }
        if (plans == null) {
            plans = NativeHost.readsBgra() ? List.of(ReadPlan.BAND_BGRA, ReadPlan.BAND_RGBA) : List.of(ReadPlan.BAND_RGBA);
            if (plans.size() == 1) {
                plan = plans.get(0);
                trying = false;
            }
        }
        if (!trying && !secondRound && plans.size() > 1 && n >= SECOND_ROUND) {
            secondRound = true;
            trying = true;
            tried = 0;
        }
        if (!trying) return oracle.check(n, band.read(plan.bgra()));
        // Timed with the wait for the frame to be drawn, as every later read
        // waits: SwiftShader's zink reads a finished frame's band cheaply either
        // way, but not one it must wait for.
        ReadPlan trial = plans.get(tried % plans.size());
        long start = System.nanoTime();
        List<Mismatch> mismatches = oracle.check(n, band.read(trial.bgra()));
        if (n > 1) record(trial, System.nanoTime() - start);
        return mismatches;
    }

    /** The plan chosen: null while the first frames try each, the first choice while the second round tries again. */
    public ReadPlan plan() {
        return plan;
    }

    /** What the summary says of how the frames were read. */
    public String describe() {
        String what = "the rows around the triangle's base in one read before each frame was presented (the apex is"
                + " not probed), ";
        if (plans == null) return what + "on no frame";
        if (plans.size() == 1) return what + "as " + plans.get(0).order();
        if (plan == null) return what + "as " + plans.get(0).order() + " and as " + plans.get(1).order() + " in turn";
        ReadPlan other = plans.get(plans.get(0) == plan ? 1 : 0);
        return what + "as " + plan.order() + ": " + Decimals.fixed(medianMillis(plan), 3) + " ms a frame, as "
                + other.order() + " " + Decimals.fixed(medianMillis(other), 3) + " ms";
    }

    private double medianMillis(ReadPlan p) {
        long[] sorted = nanos[p.ordinal()].clone();
        Arrays.sort(sorted);
        return sorted[sorted.length / 2] / 1e6;
    }

    private void record(ReadPlan trial, long took) {
        nanos[trial.ordinal()][tried / plans.size()] = took;
        tried++;
        if (tried == plans.size() * TRIALS) {
            trying = false;
            plan = plans.get(0);
            for (ReadPlan p : plans) {
                if (medianMillis(p) < medianMillis(plan)) plan = p;
            }
        }
    }
}
