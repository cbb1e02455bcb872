package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.NativeHost;
import java.nio.ByteBuffer;

/**
 * A frame read back from the current framebuffer, whole (for PNGs and failure
 * reports) or only the band of rows the probes lie in, which costs one round
 * trip to the GL as a single pixel does. Read as the GL stores it where it
 * can (BGRA on Mesa), which spares converting each pixel.
 */
public final class FrameImage extends Pixels {
    private final Rows rows;
    private final ByteBuffer bytes; // GL's order: bottom row first
    private boolean bgra;

    /** An image of this size to read whole frames into, again and again. */
    public FrameImage(int width, int height) {
        this(width, height, new Rows(0, height));
    }

    /** An image to read only these rows of frames of this size into; the others are not there to ask for. */
    public FrameImage(int width, int height, Rows rows) {
        super(width, height);
        this.rows = rows;
        this.bytes = ByteBuffer.allocateDirect(width * rows.count() * 4);
    }

    public static FrameImage read(int width, int height) {
        return new FrameImage(width, height).read();
    }

    /** Reads the current framebuffer into this image, in place of what it held, as the GL stores it. */
    public FrameImage read() {
        return read(NativeHost.readsBgra());
    }

    /** Reads as BGRA, which the GL must offer, or as RGBA. */
    FrameImage read(boolean asBgra) {
        bgra = asBgra;
        NativeHost.readPixels(0, height() - 1 - rows.bottom(), width(), rows.count(), bgra, bytes);
        return this;
    }

    @Override
    public int argb(int x, int y) {
        if (!rows.holds(y)) throw new IllegalArgumentException("row " + y + " was not read (rows " + rows + ")");
        int i = ((rows.bottom() - y) * width() + x) * 4;
        int first = bytes.get(i) & 0xff;
        int green = bytes.get(i + 1) & 0xff;
        int third = bytes.get(i + 2) & 0xff;
        int alpha = bytes.get(i + 3) & 0xff;
        return bgra ? Argb.of(third, green, first, alpha) : Argb.of(first, green, third, alpha);
    }
}
