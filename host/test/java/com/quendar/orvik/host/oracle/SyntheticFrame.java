package com.quendar.orvik.host.oracle;

/**
 * A frame drawn the way the renderer should draw it, worked out row by row
 * rather than the oracle's way: the triangle spans the middle half of the
 * width at its base, a quarter of the height above the bottom, and narrows
 * to its apex a quarter of the height below the top. It can be shifted, and
 * drawn in other colours.
 */
final class SyntheticFrame extends Pixels {
    private final int background;
    private final int triangle;
    private final double dx;
    private final double dy;

    SyntheticFrame(int width, int height, int background, int triangle, double dx, double dy) {
        super(width, height);
        this.background = background;
        this.triangle = triangle;
        this.dx = dx;
        this.dy = dy;
    }

    SyntheticFrame(int width, int height, int greyLevel, double dx, double dy) {
        this(width, height, Argb.grey(greyLevel), Argb.GREEN, dx, dy);
    }

    SyntheticFrame(int width, int height, int greyLevel) {
        this(width, height, greyLevel, 0, 0);
    }

    /** The region of pixels as a read of it would hold them, in RGBA order. */
    static FrameImage read(Pixels frame, Region region) {
        FrameImage image = new FrameImage(frame.width(), frame.height(), region);
        int i = 0;
        for (int y = region.bottom(); y >= region.top(); y--) {
            for (int x = region.left(); x <= region.right(); x++) {
                int argb = frame.argb(x, y);
                image.bytes().putInt(4 * i++, argb & 0xff00ff00 | (argb & 0xff) << 16 | argb >>> 16 & 0xff);
            }
        }
        return image;
    }

    /** The whole frame as a read of it would hold it. */
    static FrameImage read(Pixels frame) {
        return read(frame, new Region(0, 0, frame.width(), frame.height()));
    }

    @Override
    public int argb(int x, int y) {
        int width = width();
        int height = height();
        double cx = x + 0.5 - dx;
        double cy = y + 0.5 - dy;
        double apexY = height / 4.0;
        double baseY = height * 3 / 4.0;
        if (cy < apexY || cy > baseY) return background;
        double halfWidth = (cy - apexY) / (baseY - apexY) * width / 4.0;
        return Math.abs(cx - width / 2.0) <= halfWidth ? triangle : background;
    }
}
