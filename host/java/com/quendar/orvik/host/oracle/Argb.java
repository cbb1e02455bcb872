package com.quendar.orvik.host.oracle;

/** Colours packed as 0xAARRGGBB, the layout of BufferedImage.TYPE_INT_ARGB. */
public final class Argb {
    public static final int GREEN = of(0, 255, 0, 255);
    public static final int BLACK = of(0, 0, 0, 255);
    static final int WHITE = of(255, 255, 255, 255);
    static final int RED = of(255, 0, 0, 255);

    private Argb() {}

    static int of(int red, int green, int blue, int alpha) {
        return alpha << 24 | red << 16 | green << 8 | blue;
    }

    public static int grey(int level) {
        return of(level, level, level, 255);
    }

    public static int red(int argb) {
        return argb >>> 16 & 0xff;
    }

    public static int green(int argb) {
        return argb >>> 8 & 0xff;
    }

    public static int blue(int argb) {
        return argb & 0xff;
    }

    static int alpha(int argb) {
        return argb >>> 24;
    }

    /** "(r,g,b)", the order GL reads them in, with ",a" when it is not opaque. */
    public static String format(int argb) {
        return "(" + red(argb) + "," + green(argb) + "," + blue(argb) + (alpha(argb) == 255 ? "" : "," + alpha(argb))
                + ")";
    }
}
