package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.NativeHost;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;

/**
 * A frame read back from the current framebuffer, whole (for PNGs, whole
 * checks and failure reports) or only a region of it. Read as the GL stores
 * it where it can (BGRA on Mesa), which spares converting each pixel.
 */
public final class FrameImage extends Pixels {
    private final Region region;
    private final ByteBuffer bytes; // GL's order: bottom row first
    private boolean bgra;
    private boolean orderAsked; // the GL's order is asked on the first read
    private byte[] row; // a row on its way in from setRgbRow

    /** An image of this size to read whole frames into, again and again. */
    public FrameImage(int width, int height) {
        this(width, height, new Region(0, 0, width, height));
    }

    /** An image to read only this region of frames of this size into; the other pixels are not there to ask for. */
    public FrameImage(int width, int height, Region region) {
        super(width, height);
        this.region = region;
        this.bytes = ByteBuffer.allocateDirect(region.pixels() * 4).order(ByteOrder.LITTLE_ENDIAN);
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

    /**
     * Sets row y (0 at the top) of a whole image from packed RGB bytes, as a
     * replayer's snapshot gives a frame, in place of a read; alpha is opaque.
     */
    public void setRgbRow(int y, byte[] rgb) {
        if (region.width() != width() || region.height() != height()) throw new IllegalStateException("not whole");
        orderAsked = true;
        bgra = false;
        if (row == null) row = new byte[width() * 4];
        for (int x = 0, i = 0; x < width(); x++, i += 4) {
            row[i] = rgb[x * 3];
            row[i + 1] = rgb[x * 3 + 1];
            row[i + 2] = rgb[x * 3 + 2];
            row[i + 3] = (byte) 0xff;
        }
        // One copy a row: a put a byte into the direct buffer costs a frame several ms.
        bytes.put((height() - 1 - y) * width() * 4, row);
    }

    /** The pixels there are to ask for. */
    public Region region() {
        return region;
    }

    /** The pixels as read, bottom row first, little-endian: a pixel's int at 4 times its index. */
    ByteBuffer bytes() {
        return bytes;
    }

    /** Whether the bytes are in BGRA order, else RGBA. */
    boolean bgra() {
        return bgra;
    }

    /** A pixel of {@link #bytes()} as {@link Argb}: BGRA bytes are that int already, RGBA ones swap red and blue. */
    int argb(int stored) {
        return bgra ? stored : stored & 0xff00ff00 | (stored & 0xff) << 16 | stored >>> 16 & 0xff;
    }

    @Override
    public int argb(int x, int y) {
        if (!region.holds(x, y)) throw new IllegalArgumentException("(" + x + ", " + y + ") was not read: " + region);
        return argb(bytes.getInt(((region.bottom() - y) * region.width() + x - region.left()) * 4));
    }
}
