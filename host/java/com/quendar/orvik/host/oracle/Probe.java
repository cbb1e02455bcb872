package com.quendar.orvik.host.oracle;

import java.util.ArrayList;
import java.util.List;

/**
 * One pixel the oracle reads, (x, y) from the top left, and what should cover it.
 * The probes lie in two rows around the triangle's base, so that one read of
 * a band a few rows high holds them all: the base and the two edges where
 * they meet it show the triangle moved in any direction, and the ends of the
 * rows show the background.
 */
public record Probe(String name, int x, int y, boolean inTriangle) {
    /**
     * A probe's centre keeps at least this far from the edges near it, in
     * pixels, which leaves no doubt how a rasterizer covers it; the probes near
     * an edge are the nearest pixels that do, so less than a pixel further,
     * and a shift of 2 pixels crosses them unless the frame is more than three
     * times as wide as it is high.
     */
    private static final double LEAST_MARGIN = 0.5;
    private static final int BORDER = 2;
    private static final int LEFT_EDGE = 0;
    private static final int BASE = 1;
    private static final int RIGHT_EDGE = 2;

    /**
     * What holds the probes of a frame of this size: the row above the base
     * and the row below, and any between, from the first probe's column to the
     * last's.
     */
    public static Region band(int width, int height) {
        double base = new Triangle(width, height).y(BASE);
        int above = (int) Math.floor(base - LEAST_MARGIN - 0.5);
        int below = (int) Math.ceil(base + LEAST_MARGIN - 0.5);
        return new Region(BORDER, above, width - 2 * BORDER, below - above + 1);
    }

    /**
     * In the row above the base, from the left: the background, just outside
     * the left edge, just inside it, the base's midpoint, just inside the right
     * edge, just outside it, the background; in the row below the base, under
     * the three inside probes. Each near an edge is 0.5 to 1.5 pixels from it.
     */
    public static List<Probe> forFrame(int width, int height) {
        Triangle t = new Triangle(width, height);
        Region band = band(width, height);
        int above = band.top();
        int below = band.bottom();
        int middle = width / 2;
        int outsideLeft = nearest(t, LEFT_EDGE, above, middle, -1, false, width);
        int insideLeft = nearest(t, LEFT_EDGE, above, 0, 1, true, width);
        int insideRight = nearest(t, RIGHT_EDGE, above, width - 1, -1, true, width);
        int outsideRight = nearest(t, RIGHT_EDGE, above, middle, 1, false, width);
        List<Probe> probes = new ArrayList<>();
        probes.add(new Probe("background, left of the triangle", BORDER, above, false));
        probes.add(new Probe("just outside the left edge", outsideLeft, above, false));
        probes.add(new Probe("inside, near the left base corner", insideLeft, above, true));
        probes.add(new Probe("inside, above the base's midpoint", middle, above, true));
        probes.add(new Probe("inside, near the right base corner", insideRight, above, true));
        probes.add(new Probe("just outside the right edge", outsideRight, above, false));
        probes.add(new Probe("background, right of the triangle", width - 1 - BORDER, above, false));
        probes.add(new Probe("just below the left base corner", insideLeft, below, false));
        probes.add(new Probe("just below the base's midpoint", middle, below, false));
        probes.add(new Probe("just below the right base corner", insideRight, below, false));
        for (Probe p : probes) p.check(t, width, height);
        for (int i = 1; i < 7; i++) { // the row above the base, left to right
            if (probes.get(i).x() <= probes.get(i - 1).x()) throw tooSmall(width, height, probes.get(i));
        }
        return probes;
    }

    /** Why a frame of this size cannot be probed, or null when it can. */
    public static String sizeProblem(int width, int height) {
        try {
            forFrame(width, height);
            return null;
        } catch (IllegalArgumentException e) {
            return e.getMessage();
        }
    }

    // From x on, step by step, the first pixel of the row whose centre is at
    // least LEAST_MARGIN inside the edge, or outside it; off the frame if none is.
    private static int nearest(Triangle t, int edge, int row, int x, int step, boolean inside, int width) {
        while (x >= 0 && x < width && (inside ? 1 : -1) * t.inwardDistance(edge, x + 0.5, row + 0.5) < LEAST_MARGIN) {
            x += step;
        }
        return x;
    }

    private void check(Triangle t, int width, int height) {
        double least = Double.MAX_VALUE;
        for (int e = 0; e < 3; e++) least = Math.min(least, t.inwardDistance(e, x + 0.5, y + 0.5));
        double margin = inTriangle ? least : -least;
        if (x < 0 || y < 0 || x >= width || y >= height || margin < LEAST_MARGIN) throw tooSmall(width, height, this);
    }

    private static IllegalArgumentException tooSmall(int width, int height, Probe p) {
        return new IllegalArgumentException(width + "x" + height + " is too small to probe the triangle (" + p.name
                + " at (" + p.x + ", " + p.y + ") is within " + LEAST_MARGIN + " px of an edge or another probe)");
    }
}
