package com.quendar.orvik.host.oracle;

/**
 * Which pixels of a width x height frame the triangle must cover, must leave
 * to the grey, or may go either way, from its geometry alone. A GL covers a
 * pixel whose centre lies inside the triangle; a centre within epsilon of an
 * edge may go either way, as the GL snaps vertices to its subpixel grid and
 * breaks ties on an edge by its own rule. With several samples a pixel, an
 * edge pixel is instead one whose square the triangle covers in part, within
 * epsilon: any of its samples may be covered. Worked out once a row, as spans.
 */
public final class ExpectedFrame {
    public enum Kind { INSIDE, OUTSIDE, EDGE }

    private final int width;
    private final int height;
    // Four columns a row: the first and last pixel that may be green, and the
    // first and last that must be (first > last for none); outside them the grey.
    private final int[] spans;

    public ExpectedFrame(int width, int height, double epsilon) {
        this(width, height, epsilon, false);
    }

    /** areas: the edge pixels are those whose square an edge crosses, as for a multisampled config. */
    public ExpectedFrame(int width, int height, double epsilon, boolean areas) {
        this.width = width;
        this.height = height;
        spans = new int[height * 4];
        Triangle t = new Triangle(width, height);
        if (areas) {
            squares(t, epsilon);
            return;
        }
        for (int y = 0; y < height; y++) {
            double[] inside = span(t, y + 0.5, epsilon);
            double[] possible = span(t, y + 0.5, -epsilon);
            // A centre x + 0.5 outside the closed span must not be covered...
            int possibleFrom = clamp((int) Math.ceil(possible[0] - 0.5));
            spans[y * 4] = possibleFrom;
            spans[y * 4 + 1] = possible[0] > possible[1] ? possibleFrom - 1
                    : clamp((int) Math.floor(possible[1] - 0.5));
            // ... and one strictly within the open span must be.
            int insideFrom = clamp((int) Math.floor(inside[0] - 0.5) + 1);
            spans[y * 4 + 2] = insideFrom;
            spans[y * 4 + 3] = inside[0] >= inside[1] ? insideFrom - 1 : clamp((int) Math.ceil(inside[1] - 0.5) - 1);
        }
    }

    // Per row: the squares that reach within epsilon of the triangle may hold
    // green, and those further than epsilon inside every edge must be green.
    private void squares(Triangle t, double epsilon) {
        double[][] vertices = grownVertices(t, epsilon);
        for (int y = 0; y < height; y++) {
            // A convex shape is widest across a strip at the strip's two sides or at a vertex between them.
            double from = Double.POSITIVE_INFINITY;
            double to = Double.NEGATIVE_INFINITY;
            for (int side = 0; side < 2; side++) {
                double[] s = span(t, y + side, -epsilon);
                if (s[0] > s[1]) continue;
                from = Math.min(from, s[0]);
                to = Math.max(to, s[1]);
            }
            for (int i = 0; i < 3; i++) {
                if (vertices[i][1] > y && vertices[i][1] < y + 1) {
                    from = Math.min(from, vertices[i][0]);
                    to = Math.max(to, vertices[i][0]);
                }
            }
            int possibleFrom = clamp((int) Math.floor(from));
            spans[y * 4] = possibleFrom;
            spans[y * 4 + 1] = from > to ? possibleFrom - 1 : clamp((int) Math.ceil(to) - 1);
            // A square lies inside a convex shape when its four corners do.
            double[] top = span(t, y, epsilon);
            double[] bottom = span(t, y + 1, epsilon);
            double insideLeft = Math.max(top[0], bottom[0]);
            double insideRight = Math.min(top[1], bottom[1]);
            int insideFrom = clamp((int) Math.ceil(insideLeft));
            spans[y * 4 + 2] = insideFrom;
            spans[y * 4 + 3] = top[0] > top[1] || bottom[0] > bottom[1] || insideLeft >= insideRight ? insideFrom - 1
                    : clamp((int) Math.floor(insideRight) - 1);
        }
    }

    // The vertices {x, y} of the triangle grown by epsilon: where two of its
    // edges, each moved epsilon outwards, meet.
    private static double[][] grownVertices(Triangle t, double epsilon) {
        double[][] vertices = new double[3][];
        for (int i = 0; i < 3; i++) {
            int j = (i + 1) % 3;
            // Each edge's inward distance as a * x + b * y + c.
            double ci = t.inwardDistance(i, 0, 0);
            double ai = t.inwardDistance(i, 1, 0) - ci;
            double bi = t.inwardDistance(i, 0, 1) - ci;
            double cj = t.inwardDistance(j, 0, 0);
            double aj = t.inwardDistance(j, 1, 0) - cj;
            double bj = t.inwardDistance(j, 0, 1) - cj;
            // Both at -epsilon: ai x + bi y = -epsilon - ci, aj x + bj y = -epsilon - cj.
            double det = ai * bj - aj * bi;
            vertices[i] = new double[] {((-epsilon - ci) * bj - (-epsilon - cj) * bi) / det,
                (ai * (-epsilon - cj) - aj * (-epsilon - ci)) / det};
        }
        return vertices;
    }

    // Where in row yc a centre lies further than margin inside every edge
    // (a negative margin: not further than -margin outside any): {from, to}.
    private static double[] span(Triangle t, double yc, double margin) {
        double from = Double.NEGATIVE_INFINITY;
        double to = Double.POSITIVE_INFINITY;
        for (int edge = 0; edge < 3; edge++) {
            // The inward distance is linear along the row: a * x + b.
            double b = t.inwardDistance(edge, 0, yc);
            double a = t.inwardDistance(edge, 1, yc) - b;
            if (Math.abs(a) < 1e-12) {
                if (!(b > margin)) return new double[] {0, -1};
            } else if (a > 0) {
                from = Math.max(from, (margin - b) / a);
            } else {
                to = Math.min(to, (margin - b) / a);
            }
        }
        return from < to ? new double[] {from, to} : new double[] {0, -1};
    }

    private int clamp(int x) {
        return Math.max(-1, Math.min(width, x));
    }

    public int width() {
        return width;
    }

    public int height() {
        return height;
    }

    public Kind kind(int x, int y) {
        if (x >= insideFrom(y) && x <= insideTo(y)) return Kind.INSIDE;
        if (x >= spans[y * 4] && x <= spans[y * 4 + 1]) return Kind.EDGE;
        return Kind.OUTSIDE;
    }

    /**
     * Four columns a row, top row first: the first and last pixel that may be
     * green, and the first and last that must be; the others must be grey.
     */
    int[] spans() {
        return spans;
    }

    int insideFrom(int y) {
        return spans[y * 4 + 2];
    }

    int insideTo(int y) {
        return spans[y * 4 + 3];
    }
}
