package com.quendar.orvik.host.natives;

/** The bits per channel and buffer of the EGL config the frames are drawn with. */
public record ConfigSizes(int red, int green, int blue, int alpha, int depth, int stencil) {
    public static ConfigSizes of(int[] sizes) {
        return new ConfigSizes(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5]);
    }

    public String describe() {
        return "RGBA " + red + "" + green + "" + blue + "" + alpha + ", depth " + depth + ", stencil " + stencil;
    }
}
