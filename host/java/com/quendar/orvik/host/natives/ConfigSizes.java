package com.quendar.orvik.host.natives;

import com.quendar.orvik.host.values.Expectations;

/**
 * The bits per channel and buffer of the EGL config the frames are drawn
 * with, and its samples a pixel (EGL_SAMPLES: 0 without multisampling).
 */
public record ConfigSizes(int red, int green, int blue, int alpha, int depth, int stencil, int samples) {
    public static ConfigSizes of(int[] sizes) {
        return new ConfigSizes(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5],
                sizes.length > 6 ? sizes[6] : 0);
    }

    /** The config as --expect names it: "rgba8888d16s0ms0". */
    public String name() {
        return Expectations.configName(red, green, blue, alpha, depth, stencil);
    }

    public String describe() {
        return "RGBA " + red + "" + green + "" + blue + "" + alpha + ", depth " + depth + ", stencil " + stencil;
    }
}
