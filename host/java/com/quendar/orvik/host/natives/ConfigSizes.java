package com.quendar.orvik.host.natives;

import com.quendar.orvik.host.values.ConfigName;

/** The bits per channel and buffer of the EGL config the frames are drawn with, and its samples a pixel (0: none). */
public record ConfigSizes(int red, int green, int blue, int alpha, int depth, int stencil, int samples) {
    public static ConfigSizes of(int[] sizes) {
        return new ConfigSizes(sizes[0], sizes[1], sizes[2], sizes[3], sizes[4], sizes[5], sizes[6]);
    }

    /** The config as --expect names it: "rgba8888d16s0ms0". */
    public String name() {
        return configName().toString();
    }

    public String describe() {
        return configName().describe();
    }

    private ConfigName configName() {
        return new ConfigName(red, green, blue, alpha, depth, stencil, samples);
    }
}
