package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.NativeHost;
import java.nio.ByteBuffer;

/**
 * A whole frame read back from the current framebuffer, for PNGs, failure
 * reports and the probes where one read is cheaper than many. Read as the GL
 * stores it where it can (BGRA on Mesa), which spares converting each pixel.
 */
public final class FrameImage extends Pixels {
    private final ByteBuffer bytes; // GL's order: bottom row first
    private boolean bgra;

    /** An image of this size to read frames into, again and again. */
    public FrameImage(int width, int height) {
        super(width, height);
        this.bytes = ByteBuffer.allocateDirect(width * height * 4);
    }

    public static FrameImage read(int width, int height) {
        return new FrameImage(width, height).read();
    }

    /** Reads the current framebuffer into this image, in place of what it held. */
    public FrameImage read() {
        bgra = NativeHost.readsBgra();
        NativeHost.readPixels(0, 0, width(), height(), bgra, bytes);
        return this;
    }

    @Override
    public int argb(int x, int y) {
        int i = ((height() - 1 - y) * width() + x) * 4;
        int first = bytes.get(i) & 0xff;
        int green = bytes.get(i + 1) & 0xff;
        int third = bytes.get(i + 2) & 0xff;
        int alpha = bytes.get(i + 3) & 0xff;
        return bgra ? Argb.of(third, green, first, alpha) : Argb.of(first, green, third, alpha);
    }
}
