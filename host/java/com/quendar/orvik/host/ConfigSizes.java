package com.quendar.orvik.host;

/** The bits per channel and buffer of the EGL config the frames are drawn with. */
record ConfigSizes(int red, int green, int blue, int alpha, int depth, int stencil) {
    static ConfigSizes of(int[] sizes) {
        return new ConfigSizes(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5]);
    }

    String describe() {
        return "RGBA " + red + "" + green + "" + blue + "" + alpha + ", depth " + depth + ", stencil " + stencil;
    }
}
