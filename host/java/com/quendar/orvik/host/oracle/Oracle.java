package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.NativeHost;

/**
 * What frame n must show, worked out here and not taken from the library: the
 * grey it clears to and the green triangle, pixel for pixel. Every pixel read
 * is checked.
 */
public final class Oracle {
    /** The clear grey repeats every 101 frames: 100 rising steps, then black. */
    static final int CYCLE = 101;
    private static final float[] GREYS = greyCycle();

    private final ConfigSizes config;
    private final ExpectedFrame expected;
    private final int green; // the triangle's green as the config reads it back
    private final int tolerance; // each channel's, in 8-bit steps, packed as Argb
    private final float[] blendTolerance; // with several samples a pixel; else null
    private final int[] edgeCounts = new int[2]; // the last check's edge pixels read, and those blended
    private long edgePixels;
    private long blendedPixels;

    /** subpixelBits: the GL's GL_SUBPIXEL_BITS, which sets how near an edge a pixel may go either way. */
    public Oracle(int width, int height, ConfigSizes config, int subpixelBits) {
        this.config = config;
        boolean multisampled = config.samples() > 1;
        this.expected = new ExpectedFrame(width, height, epsilon(subpixelBits), multisampled);
        this.green = Levels.colour(config, 0, 1, 0, 1);
        this.tolerance = Levels.tolerances(config);
        this.blendTolerance = multisampled ? Levels.blendTolerances(config) : null;
    }

    /**
     * One step of the GL's subpixel grid: a GL snaps each vertex to it, which
     * moves an edge by less than that, and breaks a tie on the edge by its
     * own rule. GL ES 2.0 asks for at least 4 bits.
     */
    static double epsilon(int subpixelBits) {
        return 1.0 / (1 << Math.max(4, Math.min(subpixelBits, 16)));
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
        return Levels.read(grey(frame), 8);
    }

    /** Frame n's grey as the config's channels read it back. */
    public int greyColour(int frame) {
        float grey = grey(frame);
        return Levels.colour(config, grey, grey, grey, 1);
    }

    /** The triangle's green as the config's channels read it back. */
    public int greenColour() {
        return green;
    }

    /** The config whose levels the frames are expected in. */
    public ConfigSizes config() {
        return config;
    }

    /** The config's samples a pixel. */
    public int samples() {
        return config.samples();
    }

    /** Whether an edge pixel may be any blend of the two colours, as with several samples a pixel. */
    public boolean blends() {
        return blendTolerance != null;
    }

    /** Edge pixels read and checked since this oracle was made, with several samples a pixel; else 0. */
    public long edgePixels() {
        return edgePixels;
    }

    /** Of {@link #edgePixels()}, those that showed a blend rather than one colour or the other. */
    public long blendedPixels() {
        return blendedPixels;
    }

    public int width() {
        return expected.width();
    }

    public int height() {
        return expected.height();
    }

    public ExpectedFrame expectedFrame() {
        return expected;
    }

    /** The whole frame as it should be; a pixel that may go either way shows as its centre lies. */
    public Pixels expected(int frame) {
        Triangle triangle = new Triangle(width(), height());
        int background = greyColour(frame);
        return Pixels.of(width(), height(), (x, y) -> triangle.coversPixel(x, y) ? green : background);
    }

    /** What is wrong in the pixels read of frame n, or null when every one of them is right. */
    public WrongPixels check(int frame, FrameImage observed) {
        int grey = greyColour(frame);
        int wrongCount = wrongPixels(observed, grey, null, edgeCounts);
        edgePixels += edgeCounts[0];
        blendedPixels += edgeCounts[1];
        if (wrongCount == 0) return null;
        Region r = observed.region();
        byte[] wrong = new byte[r.pixels()];
        int all = wrongPixels(observed, grey, wrong, null);
        return describe(frame, observed, grey, wrong, all);
    }

    // The native check, a row's spans at a time: the one place the rule of what is right is applied to pixels.
    private int wrongPixels(FrameImage image, int grey, byte[] mask, int[] edges) {
        Region r = image.region();
        return NativeHost.wrongPixels(image.bytes(), r.left(), r.top(), r.width(), r.height(), expected.spans(), grey,
                green, tolerance, blendTolerance, image.bgra(), mask, edges);
    }

    // The wrong pixels grouped into 8-connected regions, the largest named.
    private WrongPixels describe(int frame, FrameImage image, int grey, byte[] wrong, int all) {
        Region r = image.region();
        int regions = 0;
        int bestCount = 0;
        Region best = null;
        int bestFirst = -1;
        int[] todo = new int[wrong.length];
        for (int start = 0; start < wrong.length; start++) { // reading order: a region's first pixel comes first
            if (wrong[start] == 0) continue;
            regions++;
            wrong[start] = 0;
            int queued = 0;
            todo[queued++] = start;
            int left = Integer.MAX_VALUE, right = -1, top = Integer.MAX_VALUE, bottom = -1;
            for (int next = 0; next < queued; next++) {
                int p = todo[next];
                int px = p % r.width();
                int py = p / r.width();
                left = Math.min(left, px);
                right = Math.max(right, px);
                top = Math.min(top, py);
                bottom = Math.max(bottom, py);
                for (int dy = -1; dy <= 1; dy++) {
                    for (int dx = -1; dx <= 1; dx++) {
                        int nx = px + dx;
                        int ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= r.width() || ny >= r.height()) continue;
                        int q = ny * r.width() + nx;
                        if (wrong[q] != 0) {
                            wrong[q] = 0;
                            todo[queued++] = q;
                        }
                    }
                }
            }
            if (queued > bestCount) {
                bestCount = queued;
                bestFirst = start;
                best = new Region(r.left() + left, r.top() + top, right - left + 1, bottom - top + 1);
            }
        }
        int x = r.left() + bestFirst % r.width();
        int y = r.top() + bestFirst / r.width();
        return new WrongPixels(frame, all, regions, best, bestCount, x, y, describeExpected(x, y, grey),
                image.argb(x, y));
    }

    private String describeExpected(int x, int y, int grey) {
        String green = "green " + Argb.format(this.green);
        String background = "grey " + Argb.format(grey);
        return switch (expected.kind(x, y)) {
            case INSIDE -> green;
            case OUTSIDE -> background;
            case EDGE -> blends() ? "a blend of " + green + " and " + background : green + " or " + background;
        };
    }

    /**
     * White where a pixel of the whole frame is wrong, black where it is
     * right, and a red frame around the largest region of wrong pixels.
     */
    public Pixels difference(FrameImage observed, int frame, WrongPixels wrong) {
        byte[] mask = new byte[observed.region().pixels()];
        wrongPixels(observed, greyColour(frame), mask, null);
        Region box = wrong == null ? null : wrong.region();
        return Pixels.of(observed.width(), observed.height(), (x, y) -> {
            if (box != null && onOutline(box, x, y)) return Argb.RED;
            return mask[y * observed.width() + x] != 0 ? Argb.WHITE : Argb.BLACK;
        });
    }

    // A ring 2 pixels wide, 2 pixels out from the region, that a small region
    // is seen by at a glance; off the frame it is cut.
    private static boolean onOutline(Region box, int x, int y) {
        int dx = Math.max(box.left() - x, x - box.right());
        int dy = Math.max(box.top() - y, y - box.bottom());
        int out = Math.max(dx, dy);
        return out >= 2 && out <= 3;
    }
}
