package com.quendar.orvik.host.oracle;

/**
 * The library's triangle with one vertex moved by (dx, dy) pixels, covering
 * the pixels whose centre lies inside it by the sign of three cross products.
 */
final class MovedVertexFrame extends Pixels {
    private final int grey;
    private final double[] xs;
    private final double[] ys;

    MovedVertexFrame(int width, int height, int greyLevel, int vertex, double dx, double dy) {
        super(width, height);
        this.grey = Argb.grey(greyLevel);
        xs = new double[] {width / 2.0, width / 4.0, width * 3 / 4.0};
        ys = new double[] {height / 4.0, height * 3 / 4.0, height * 3 / 4.0};
        xs[vertex] += dx;
        ys[vertex] += dy;
    }

    @Override
    public int argb(int x, int y) {
        double px = x + 0.5;
        double py = y + 0.5;
        boolean negative = false;
        boolean positive = false;
        for (int i = 0; i < 3; i++) {
            int j = (i + 1) % 3;
            double cross = (xs[j] - xs[i]) * (py - ys[i]) - (ys[j] - ys[i]) * (px - xs[i]);
            negative |= cross < 0;
            positive |= cross > 0;
        }
        return negative && positive ? grey : Argb.GREEN;
    }
}
