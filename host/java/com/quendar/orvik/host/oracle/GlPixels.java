package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.NativeHost;
import java.nio.ByteBuffer;

/**
 * The current framebuffer, read one pixel at a time: a probe costs a pixel, not
 * a frame. Read as the GL stores it where it can, as {@link FrameImage} does.
 */
public final class GlPixels extends Pixels {
    private final ByteBuffer pixel = ByteBuffer.allocateDirect(4);
    private final boolean bgra = NativeHost.readsBgra();

    /** Needs the framebuffer's context current, as every read does. */
    public GlPixels(int width, int height) {
        super(width, height);
    }

    @Override
    public int argb(int x, int y) {
        NativeHost.readPixels(x, height() - 1 - y, 1, 1, bgra, pixel);
        int first = pixel.get(0) & 0xff;
        int third = pixel.get(2) & 0xff;
        return bgra ? Argb.of(third, pixel.get(1) & 0xff, first, pixel.get(3) & 0xff)
                    : Argb.of(first, pixel.get(1) & 0xff, third, pixel.get(3) & 0xff);
    }
}
