package com.quendar.orvik.host;

/** A frame's pixels, with (0, 0) at the top left as a person sees the frame. */
interface Pixels {
    int width();

    int height();

    /** The colour at (x, y), packed as {@link Argb}. */
    int argb(int x, int y);
}
