package com.quendar.orvik.host.oracle;

/** Rows of a frame from top to bottom, counted from the top as a person sees the frame. */
public record Rows(int top, int count) {
    public int bottom() {
        return top + count - 1;
    }

    boolean holds(int y) {
        return y >= top && y <= bottom();
    }
}
