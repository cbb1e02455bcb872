package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.NativeHost;
import java.nio.ByteBuffer;

/** The current framebuffer, read one pixel at a time: a probe costs a pixel, not a frame. */
public final class GlPixels extends Pixels {
    private final ByteBuffer pixel = ByteBuffer.allocateDirect(4);

    public GlPixels(int width, int height) {
        super(width, height);
    }

    @Override
    public int argb(int x, int y) {
        NativeHost.readPixels(x, height() - 1 - y, 1, 1, pixel);
        return Argb.of(pixel.get(0) & 0xff, pixel.get(1) & 0xff, pixel.get(2) & 0xff, pixel.get(3) & 0xff);
    }
}
