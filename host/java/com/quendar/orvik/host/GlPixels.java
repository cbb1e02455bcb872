package com.quendar.orvik.host;

import java.nio.ByteBuffer;

/** The current framebuffer, read one pixel at a time: a probe costs a pixel, not a frame. */
final class GlPixels extends Pixels {
    private final ByteBuffer pixel = ByteBuffer.allocateDirect(4);

    GlPixels(int width, int height) {
        super(width, height);
    }

    @Override
    int argb(int x, int y) {
        NativeHost.readPixels(x, height() - 1 - y, 1, 1, pixel);
        return Argb.of(pixel.get(0) & 0xff, pixel.get(1) & 0xff, pixel.get(2) & 0xff, pixel.get(3) & 0xff);
    }
}
