package com.quendar.orvik.host.oracle;

import java.util.ArrayList;
import java.util.List;

/** One pixel the oracle reads, (x, y) from the top left, and what should cover it. */
public record Probe(String name, int x, int y, boolean inTriangle) {
    /** How far the probes sit from the triangle's edges, in pixels: a shift of a few pixels crosses them. */
    private static final double MARGIN = 1.5;
    /** The least distance a probe's centre may keep from an edge, rounding to whole pixels included. */
    private static final double LEAST_MARGIN = 0.75;
    private static final int BORDER = 2;

    private static final String[] VERTEX_NAMES = {"near the apex", "near the left base corner", "near the right base corner"};

    /**
     * The background near each corner of the frame, the triangle's centroid
     * and a point near each vertex, and a point just outside each edge.
     */
    public static List<Probe> forFrame(int width, int height) {
        Triangle t = new Triangle(width, height);
        List<Probe> probes = new ArrayList<>();
        probes.add(new Probe("background, top left", BORDER, BORDER, false));
        probes.add(new Probe("background, top right", width - 1 - BORDER, BORDER, false));
        probes.add(new Probe("background, bottom left", BORDER, height - 1 - BORDER, false));
        probes.add(new Probe("background, bottom right", width - 1 - BORDER, height - 1 - BORDER, false));
        probes.add(at("inside, centroid", t.centroidX(), t.centroidY(), true));
        for (int v = 0; v < 3; v++) probes.add(nearVertex(t, v));
        for (int e = 0; e < 3; e++) probes.add(outsideEdge(t, e));
        for (Probe p : probes) p.check(t, width, height);
        return probes;
    }

    // On the way to the centroid, just far enough in to clear both edges that meet there.
    private static Probe nearVertex(Triangle t, int v) {
        double cx = t.centroidX();
        double cy = t.centroidY();
        double nearest = Math.min(t.inwardDistance(v, cx, cy), t.inwardDistance((v + 2) % 3, cx, cy));
        double f = MARGIN / nearest;
        return at("inside, " + VERTEX_NAMES[v], t.x(v) + f * (cx - t.x(v)), t.y(v) + f * (cy - t.y(v)), true);
    }

    // From the edge's midpoint, straight out.
    private static Probe outsideEdge(Triangle t, int e) {
        int next = (e + 1) % 3;
        double mx = (t.x(e) + t.x(next)) / 2;
        double my = (t.y(e) + t.y(next)) / 2;
        double inward = t.inwardDistance(e, t.centroidX(), t.centroidY());
        double f = MARGIN / inward;
        return at("just outside " + Triangle.EDGE_NAMES[e], mx - f * (t.centroidX() - mx), my - f * (t.centroidY() - my), false);
    }

    private static Probe at(String name, double x, double y, boolean inTriangle) {
        return new Probe(name, (int) Math.floor(x), (int) Math.floor(y), inTriangle);
    }

    private void check(Triangle t, int width, int height) {
        double least = Double.MAX_VALUE;
        for (int e = 0; e < 3; e++) least = Math.min(least, t.inwardDistance(e, x + 0.5, y + 0.5));
        double margin = inTriangle ? least : -least;
        if (x < 0 || y < 0 || x >= width || y >= height || margin < LEAST_MARGIN) {
            throw new IllegalArgumentException(width + "x" + height + " is too small to probe the triangle ("
                    + name + " at (" + x + ", " + y + ") is within " + LEAST_MARGIN + " px of an edge)");
        }
    }
}
