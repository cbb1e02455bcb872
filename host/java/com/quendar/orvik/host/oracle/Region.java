package com.quendar.orvik.host.oracle;

/** A rectangle of a frame's pixels, (left, top) its top left corner as a person sees the frame. */
public record Region(int left, int top, int width, int height) {
    public int bottom() {
        return top + height - 1;
    }

    boolean holds(int x, int y) {
        return x >= left && x < left + width && y >= top && y <= bottom();
    }
}
