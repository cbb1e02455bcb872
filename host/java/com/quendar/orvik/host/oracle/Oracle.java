package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.ConfigSizes;
import java.util.ArrayList;
import java.util.List;

/**
 * What frame n must show, worked out here and not taken from the library: the
 * grey it clears to and the green triangle, checked at a few probe points.
 */
public final class Oracle {
    /** The clear grey repeats every 101 frames: 100 rising steps, then black. */
    static final int CYCLE = 101;
    private static final float[] GREYS = greyCycle();

    private final int width;
    private final int height;
    private final List<Probe> probes;
    private final Region band;
    private final int[] tolerance; // red, green, blue, alpha, in 8-bit steps

    public Oracle(int width, int height, ConfigSizes config) {
        this.width = width;
        this.height = height;
        this.probes = Probe.forFrame(width, height);
        this.band = Probe.band(width, height);
        this.tolerance = new int[] {oneStep(config.red()), oneStep(config.green()), oneStep(config.blue()),
            oneStep(config.alpha())};
    }

    // Single precision, as the renderer keeps it: each frame adds the float
    // nearest 0.01 and a sum past 1.0 falls back to black.
    private static float[] greyCycle() {
        float[] greys = new float[CYCLE];
        float grey = 0.0f;
        for (int i = 0; i < CYCLE; i++) {
            grey += 0.01f;
            if (grey > 1.0f) grey = 0.0f;
            greys[i] = grey;
        }
        return greys;
    }

    /** The clear grey of frame n, counted from 1 as the renderer's frames are. */
    public static float grey(int frame) {
        return GREYS[(frame - 1) % CYCLE];
    }

    /** A channel's grey level read back as 8 bits. */
    static int greyLevel(int frame) {
        return Math.round(grey(frame) * 255.0f);
    }

    // One step of a channel with this many bits, in the 8-bit units glReadPixels gives.
    private static int oneStep(int bits) {
        return bits == 0 ? 0 : (int) Math.ceil(255.0 / ((1 << bits) - 1));
    }

    public List<Probe> probes() {
        return probes;
    }

    /** The pixels the probes lie in: reading these is reading what the oracle needs. */
    public Region band() {
        return band;
    }

    public int width() {
        return width;
    }

    public int height() {
        return height;
    }

    /** The whole frame as it should be; pixels right on an edge may go either way. */
    public Pixels expected(int frame) {
        Triangle triangle = new Triangle(width, height);
        int background = Argb.grey(greyLevel(frame));
        return Pixels.of(width, height, (x, y) -> triangle.coversPixel(x, y) ? Argb.GREEN : background);
    }

    /** The probes frame n fails, none when it is right. */
    public List<Mismatch> check(int frame, Pixels observed) {
        int background = Argb.grey(greyLevel(frame));
        List<Mismatch> mismatches = new ArrayList<>();
        for (Probe p : probes) {
            int want = p.inTriangle() ? Argb.GREEN : background;
            int seen = observed.argb(p.x(), p.y());
            if (!matches(want, seen)) mismatches.add(new Mismatch(frame, p, want, seen, describeTolerance()));
        }
        return mismatches;
    }

    /**
     * White where a pixel is off by more than the tolerance, black elsewhere.
     * Pixels right on an edge may show white for a frame that is otherwise right.
     */
    public Pixels difference(Pixels observed, Pixels expected) {
        return Pixels.of(observed.width(), observed.height(),
                (x, y) -> matches(expected.argb(x, y), observed.argb(x, y)) ? Argb.BLACK : Argb.WHITE);
    }

    /** Whether every channel is within one step of its bit depth. */
    public boolean matches(int want, int seen) {
        return Math.abs(Argb.red(want) - Argb.red(seen)) <= tolerance[0]
                && Math.abs(Argb.green(want) - Argb.green(seen)) <= tolerance[1]
                && Math.abs(Argb.blue(want) - Argb.blue(seen)) <= tolerance[2]
                && Math.abs(Argb.alpha(want) - Argb.alpha(seen)) <= tolerance[3];
    }

    /** "1", or one per channel when they differ, in 8-bit units. */
    String describeTolerance() {
        boolean same = tolerance[0] == tolerance[1] && tolerance[1] == tolerance[2] && tolerance[2] == tolerance[3];
        return same ? Integer.toString(tolerance[0])
                    : "(" + tolerance[0] + ", " + tolerance[1] + ", " + tolerance[2] + ", " + tolerance[3] + ")";
    }
}
