package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.values.ReadPlan;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Reads what the plan asks of each finished frame and checks every pixel of
 * it, and keeps count of what was read: whether every pixel was, within each
 * FRAMES frames. The images are made once for their region and read into again.
 */
public final class FrameReads {
    /** Frames read whole named, at most. */
    static final int WHOLE_NAMED = 20;

    private final ReadPlan plan;
    private FrameImage[][] schedule; // the images each frame of a cycle reads into, for init's size
    private int index; // frames checked since init
    private int slot; // where the plan stands in its cycle of FRAMES frames
    private int[] lastRead = new int[0]; // per row, the index of the frame it was last read in; -1 for none yet
    private int longestUnread; // the most frames in a row any row went unread, over the run
    private boolean someRowUnread; // between two inits, or up to the end
    private long frames;
    private long pixels;
    private long framePixels; // pixels of a whole frame at init's size
    private final List<Integer> wholeFrames = new ArrayList<>();
    private int wholeCount;
    private long wholeNanos;
    private int samples; // the config's samples a pixel, once a frame is checked
    private long edgePixels; // with several samples a pixel: edge pixels checked, and those that blended
    private long blendedPixels;

    public FrameReads(ReadPlan plan) {
        this.plan = plan;
    }

    public ReadPlan plan() {
        return plan;
    }

    // Made on the first frame after init, for the oracle of init's size.
    private FrameImage[][] schedule(Oracle oracle) {
        if (schedule == null) {
            schedule = new FrameImage[ReadPlan.FRAMES][];
            for (int i = 0; i < ReadPlan.FRAMES; i++) {
                schedule[i] = regions(plan, oracle.width(), oracle.height(), i).stream()
                        .map(r -> new FrameImage(oracle.width(), oracle.height(), r)).toArray(FrameImage[]::new);
            }
            lastRead = new int[oracle.height()];
            Arrays.fill(lastRead, -1);
            framePixels = (long) oracle.width() * oracle.height();
        }
        return schedule;
    }

    /**
     * The bands in the order they are read: the apex's, the base's, the
     * triangle's middle, the edges' between, then the grey above and below.
     */
    private static final int[] BAND_ORDER = {1, 5, 3, 2, 4, 6, 0, 7};

    /**
     * What to read of the index-th frame since init (from 0): none, one
     * region or two. The bands are offset by half a band, so that the apex
     * and the base each lie within one; the last wraps from the bottom rows
     * to the top ones.
     */
    public static List<Region> regions(ReadPlan plan, int width, int height, int index) {
        if (plan == ReadPlan.WHOLE) {
            return index % ReadPlan.FRAMES == 0 ? List.of(new Region(0, 0, width, height)) : List.of();
        }
        int band = BAND_ORDER[index % ReadPlan.FRAMES];
        List<Region> regions = new ArrayList<>(2);
        int top = boundary(band, height);
        if (band < ReadPlan.FRAMES - 1) {
            rows(regions, width, top, boundary(band + 1, height));
        } else {
            rows(regions, width, top, height);
            rows(regions, width, 0, boundary(0, height));
        }
        return regions;
    }

    // The first row of band j: rows (j + 1/2) eighths down the frame.
    private static int boundary(int band, int height) {
        return (int) Math.round((band + 0.5) * height / ReadPlan.FRAMES);
    }

    private static void rows(List<Region> regions, int width, int from, int to) {
        if (to > from) regions.add(new Region(0, from, width, to - from));
    }

    /**
     * What is wrong in the renderer's frame n, the host's hostFrame, null when
     * what was read of it is right. A whole image of the frame already read
     * (for a PNG) is checked whole instead of reading again. Either way the
     * plan moves on a frame.
     */
    public Checked check(Oracle oracle, int n, int hostFrame, FrameImage whole) {
        FrameImage[] images = whole != null ? new FrameImage[] {whole} : schedule(oracle)[slot];
        if (whole != null) schedule(oracle);
        int read = 0;
        WrongPixels wrong = null;
        for (FrameImage image : images) {
            if (image != whole) image.read();
            Region r = image.region();
            read += r.pixels();
            if (wrong == null) {
                long edges = oracle.edgePixels();
                long blended = oracle.blendedPixels();
                wrong = oracle.check(n, image);
                edgePixels += oracle.edgePixels() - edges;
                blendedPixels += oracle.blendedPixels() - blended;
            }
            for (int y = r.top(); y <= r.bottom(); y++) lastRead[y] = index; // reads span whole rows
        }
        for (int last : lastRead) longestUnread = Math.max(longestUnread, index - last);
        if (whole != null) {
            wholeCount++;
            if (wholeFrames.size() < WHOLE_NAMED) wholeFrames.add(hostFrame);
            // The plan's own whole frame is this one: it is not read twice within 8 frames.
            if (plan == ReadPlan.WHOLE) slot = 0;
        }
        samples = oracle.samples();
        index++;
        slot = (slot + 1) % ReadPlan.FRAMES;
        frames++;
        pixels += read;
        return new Checked(wrong, read);
    }

    /** What a frame's check found: what was wrong (null for nothing) among this many pixels read. */
    public record Checked(WrongPixels wrong, int pixels) {}

    /** init has been called again, perhaps in a new context: the plan starts over, the images are made anew. */
    public void initialised() {
        if (index > 0 && !everyRowRead()) someRowUnread = true;
        schedule = null;
        index = 0;
        slot = 0;
    }

    /**
     * With several samples a pixel, a line for the summary when no edge
     * pixel checked showed a blend: the samples look as if never resolved.
     * Else null.
     */
    public String unblendedEdges() {
        if (samples <= 1 || edgePixels == 0 || blendedPixels > 0) return null;
        return "edges: no pixel blended across " + edgePixels + " edge pixels: the config's " + samples
                + " samples look unresolved";
    }

    /** The pixels of a whole frame at the last init's size. */
    public long framePixels() {
        return framePixels;
    }

    /** Pixels read a checked frame, on average. */
    public long pixelsPerFrame() {
        return frames == 0 ? 0 : Math.round((double) pixels / frames);
    }

    /** Whether, since the first frame and every init, each FRAMES frames in a row have read every pixel. */
    public boolean everyPixelWithinFrames() {
        return frames > 0 && longestUnread < ReadPlan.FRAMES && !someRowUnread && everyRowRead();
    }

    private boolean everyRowRead() {
        for (int last : lastRead) {
            if (last < 0) return false;
        }
        return true;
    }

    /** The host's frames read whole beside the plan (PNGs, --full-check), the first WHOLE_NAMED; wholeCount: all. */
    public List<Integer> wholeFrames() {
        return wholeFrames;
    }

    public int wholeCount() {
        return wholeCount;
    }

    /** A frame read whole beside the plan took this long to read and check. */
    public void wholeTook(long nanos) {
        wholeNanos += nanos;
    }

    /** What reading and checking a frame whole beside the plan took, on average, in milliseconds. */
    public double wholeMillis() {
        return wholeCount == 0 ? 0 : wholeNanos / 1e6 / wholeCount;
    }
}
