package com.quendar.orvik.host;

import java.nio.ByteBuffer;

/** A whole frame read back from the current framebuffer, for PNGs and failure reports. */
final class FrameImage implements Pixels {
    private final int width;
    private final int height;
    private final ByteBuffer rgba; // GL's order: bottom row first

    private FrameImage(int width, int height, ByteBuffer rgba) {
        this.width = width;
        this.height = height;
        this.rgba = rgba;
    }

    static FrameImage read(int width, int height) {
        ByteBuffer rgba = ByteBuffer.allocateDirect(width * height * 4);
        NativeHost.readPixels(0, 0, width, height, rgba);
        return new FrameImage(width, height, rgba);
    }

    @Override
    public int width() {
        return width;
    }

    @Override
    public int height() {
        return height;
    }

    @Override
    public int argb(int x, int y) {
        int i = ((height - 1 - y) * width + x) * 4;
        return Argb.of(rgba.get(i) & 0xff, rgba.get(i + 1) & 0xff, rgba.get(i + 2) & 0xff, rgba.get(i + 3) & 0xff);
    }
}
