package com.quendar.orvik.host;

import java.util.function.IntBinaryOperator;

/** A frame's pixels, with (0, 0) at the top left as a person sees the frame. */
abstract class Pixels {
    private final int width;
    private final int height;

    Pixels(int width, int height) {
        this.width = width;
        this.height = height;
    }

    /** Pixels whose colour at (x, y) the function gives. */
    static Pixels of(int width, int height, IntBinaryOperator argb) {
        return new Pixels(width, height) {
            @Override
            int argb(int x, int y) {
                return argb.applyAsInt(x, y);
            }
        };
    }

    final int width() {
        return width;
    }

    final int height() {
        return height;
    }

    /** The colour at (x, y), packed as {@link Argb}. */
    abstract int argb(int x, int y);
}
