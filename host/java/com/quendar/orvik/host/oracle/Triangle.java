package com.quendar.orvik.host.oracle;

/**
 * Where the library's triangle lands in a width x height frame: its clip-space
 * vertices through the full-frame viewport, in pixels from the top left.
 */
public final class Triangle {
    /** The library's vertices in clip space: apex, left base corner, right base corner. */
    private static final double[][] CLIP = {{0.0, 0.5}, {-0.5, -0.5}, {0.5, -0.5}};

    private final double[] xs = new double[3];
    private final double[] ys = new double[3];

    public Triangle(int width, int height) {
        for (int i = 0; i < 3; i++) {
            xs[i] = (CLIP[i][0] + 1) / 2 * width;
            ys[i] = (1 - (CLIP[i][1] + 1) / 2) * height;
        }
    }

    /**
     * Distance of (x, y) from the line of edge i, which runs from vertex i to
     * vertex i + 1 (the left edge, the base, the right edge): positive on the
     * triangle's side.
     */
    double inwardDistance(int edge, double x, double y) {
        int from = edge;
        int to = (edge + 1) % 3;
        int opposite = (edge + 2) % 3;
        double dx = xs[to] - xs[from];
        double dy = ys[to] - ys[from];
        double cross = dx * (y - ys[from]) - dy * (x - xs[from]);
        double side = dx * (ys[opposite] - ys[from]) - dy * (xs[opposite] - xs[from]);
        return Math.signum(side) * cross / Math.hypot(dx, dy);
    }

    /** Whether a pixel's centre lies inside, which is what rasterisation decides by. */
    public boolean coversPixel(int x, int y) {
        for (int edge = 0; edge < 3; edge++) {
            if (inwardDistance(edge, x + 0.5, y + 0.5) < 0) return false;
        }
        return true;
    }
}
