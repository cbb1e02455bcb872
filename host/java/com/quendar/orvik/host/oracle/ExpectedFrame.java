package com.quendar.orvik.host.oracle;

/**
 * Which pixels of a width x height frame the triangle must cover, must leave
 * to the grey, or may go either way, from its geometry alone. A GL covers a
 * pixel whose centre lies inside the triangle; a centre within epsilon of an
 * edge may go either way, as the GL snaps vertices to its subpixel grid and
 * breaks ties on an edge by its own rule. Worked out once a row, as spans.
 */
public final class ExpectedFrame {
    public enum Kind { INSIDE, OUTSIDE, EDGE }

    private final int width;
    private final int height;
    // Four columns a row: the first and last pixel that may be green, and the
    // first and last that must be (first > last for none); outside them the grey.
    private final int[] spans;

    public ExpectedFrame(int width, int height, double epsilon) {
        this.width = width;
        this.height = height;
        spans = new int[height * 4];
        Triangle t = new Triangle(width, height);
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
