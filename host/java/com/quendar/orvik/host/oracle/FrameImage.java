package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.NativeHost;
import java.nio.ByteBuffer;

/**
 * A frame read back from the current framebuffer, whole (for PNGs and failure
 * reports) or only the band the probes lie in, which costs one round
 * trip to the GL as a single pixel does. Read as the GL stores it where it
 * can (BGRA on Mesa), which spares converting each pixel.
 */
public final class FrameImage extends Pixels {
    private final Region region;
    private final ByteBuffer bytes; // GL's order: bottom row first
    private boolean bgra;
    private boolean orderAsked; // the GL's order is asked on the first read

    /** An image of this size to read whole frames into, again and again. */
    public FrameImage(int width, int height) {
        this(width, height, new Region(0, 0, width, height));
    }

    /** An image to read only this region of frames of this size into; the other pixels are not there to ask for. */
    public FrameImage(int width, int height, Region region) {
        super(width, height);
        this.region = region;
        this.bytes = ByteBuffer.allocateDirect(region.width() * region.height() * 4);
    }

    public static FrameImage read(int width, int height) {
        return new FrameImage(width, height).read();
    }

    /**
     * Reads the current framebuffer into this image, in place of what it
     * held. The order is the config's, asked of the GL once: asking takes two
     * queries and an error check, about a hundredth of a frame on llvmpipe.
     */
    public FrameImage read() {
        if (!orderAsked) {
            bgra = NativeHost.readsBgra();
            orderAsked = true;
        }
        NativeHost.readPixels(region.left(), height() - 1 - region.bottom(), region.width(), region.height(), bgra,
                bytes);
        return this;
    }

    @Override
    public int argb(int x, int y) {
        if (!region.holds(x, y)) throw new IllegalArgumentException("(" + x + ", " + y + ") was not read: " + region);
        int i = ((region.bottom() - y) * region.width() + x - region.left()) * 4;
        int first = bytes.get(i) & 0xff;
        int green = bytes.get(i + 1) & 0xff;
        int third = bytes.get(i + 2) & 0xff;
        int alpha = bytes.get(i + 3) & 0xff;
        return bgra ? Argb.of(third, green, first, alpha) : Argb.of(first, green, third, alpha);
    }
}
