package com.quendar.orvik.host.oracle;

/** A rectangle of a frame's pixels, (left, top) its top left corner as a person sees the frame. */
public record Region(int left, int top, int width, int height) {
    public int right() {
        return left + width - 1;
    }

    public int bottom() {
        return top + height - 1;
    }

    public int pixels() {
        return width * height;
    }

    boolean holds(int x, int y) {
        return x >= left && x <= right() && y >= top && y <= bottom();
    }
}
