package com.quendar.orvik.host.oracle;

import com.quendar.orvik.host.natives.ConfigSizes;

/**
 * The levels a channel of the EGL config holds and what they read back as in
 * 8 bits. A channel of b bits stores round(v * (2^b - 1)); a GL expands that
 * level to 8 bits either by repeating its bits (llvmpipe, softpipe, virgl) or
 * as round(level * 255 / (2^b - 1)) (zink on lavapipe and on SwiftShader),
 * which never differ by more than 1. So each channel is expected at the
 * second and may be off by 1: below 8 bits every other level reads 3 or more
 * away, and at 8 bits it is the one step a GL's conversion may take.
 */
public final class Levels {
    private Levels() {}

    /** Channel value v in [0, 1] as a channel of this many bits reads back in 8 bits; 0 bits reads as 1.0. */
    public static int read(double v, int bits) {
        if (bits == 0) return 255;
        int top = (1 << Math.min(bits, 8)) - 1;
        long level = Math.round(Math.max(0.0, Math.min(1.0, v)) * top);
        return (int) Math.round(level * 255.0 / top);
    }

    /** How far a channel of this many bits may read from {@link #read}: none for one the config lacks. */
    static int tolerance(int bits) {
        return bits == 0 ? 0 : 1;
    }

    /**
     * How far a blend of two colours may read from the exact blend in a
     * channel of this many bits. At 8 bits half a step, as the GL rounds the
     * blend. Otherwise a whole level, as the GL may dither the resolve (virgl
     * leaves 565 blends a level off in places), and 1 more: the expansion's
     * below 8 bits, the rounding of the level and of its ends to 8 bits above.
     */
    static float blendTolerance(int bits) {
        if (bits == 0) return 0;
        if (bits == 8) return 0.5f;
        return (float) (255.0 / ((1L << Math.min(bits, 30)) - 1) + 1);
    }

    /** A colour of the config's channels as it reads back, packed as {@link Argb}. */
    static int colour(ConfigSizes config, double red, double green, double blue, double alpha) {
        return Argb.of(read(red, config.red()), read(green, config.green()), read(blue, config.blue()),
                read(alpha, config.alpha()));
    }

    /** Each channel's {@link #tolerance}, packed as {@link Argb}. */
    static int tolerances(ConfigSizes config) {
        return Argb.of(tolerance(config.red()), tolerance(config.green()), tolerance(config.blue()),
                tolerance(config.alpha()));
    }

    /** Each channel's {@link #blendTolerance} in the order blue, green, red, alpha: an Argb int's bytes. */
    static float[] blendTolerances(ConfigSizes config) {
        return new float[] {blendTolerance(config.blue()), blendTolerance(config.green()),
            blendTolerance(config.red()), blendTolerance(config.alpha())};
    }
}
