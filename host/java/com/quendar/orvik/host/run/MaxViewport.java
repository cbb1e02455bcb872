package com.quendar.orvik.host.run;

import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.values.Size;

/**
 * GL_MAX_VIEWPORT_DIMS: the largest viewport the GL draws. It clamps a
 * larger one, so a frame of a larger size is drawn, and would be checked, at
 * another size than asked for.
 */
record MaxViewport(int width, int height) {
    /** The current context's. */
    static MaxViewport ofGl() {
        int[] dims = NativeHost.maxViewportDims();
        return new MaxViewport(dims[0], dims[1]);
    }

    boolean holds(Size size) {
        return size.width() <= width && size.height() <= height;
    }

    @Override
    public String toString() {
        return width + "x" + height + " (GL_MAX_VIEWPORT_DIMS)";
    }
}
