package com.quendar.orvik.host.oracle;

import java.util.function.IntBinaryOperator;

/** A frame's pixels, with (0, 0) at the top left as a person sees the frame. */
public abstract class Pixels {
    private final int width;
    private final int height;

    Pixels(int width, int height) {
        this.width = width;
        this.height = height;
    }

    /** Pixels whose colour at (x, y) the function gives. */
    public static Pixels of(int width, int height, IntBinaryOperator argb) {
        return new Pixels(width, height) {
            @Override
            public int argb(int x, int y) {
                return argb.applyAsInt(x, y);
            }
        };
    }

    public final int width() {
        return width;
    }

    public final int height() {
        return height;
    }

    /** The colour at (x, y), packed as {@link Argb}. */
    public abstract int argb(int x, int y);
}
