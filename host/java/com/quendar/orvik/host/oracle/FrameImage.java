package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.NativeHost;
import java.nio.ByteBuffer;

/** A whole frame read back from the current framebuffer, for PNGs and failure reports. */
public final class FrameImage extends Pixels {
    private final ByteBuffer rgba; // GL's order: bottom row first

    private FrameImage(int width, int height, ByteBuffer rgba) {
        super(width, height);
        this.rgba = rgba;
    }

    public static FrameImage read(int width, int height) {
        ByteBuffer rgba = ByteBuffer.allocateDirect(width * height * 4);
        NativeHost.readPixels(0, 0, width, height, rgba);
        return new FrameImage(width, height, rgba);
    }

    @Override
    public int argb(int x, int y) {
        int i = ((height() - 1 - y) * width() + x) * 4;
        return Argb.of(rgba.get(i) & 0xff, rgba.get(i + 1) & 0xff, rgba.get(i + 2) & 0xff, rgba.get(i + 3) & 0xff);
    }
}
