package com.quendar.orvik.host.values;

import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * An EGL config by its sizes, as --config and --expect name it:
 * "rgba8888d24s8ms4" is red, green, blue and alpha of 8 bits, depth 24,
 * stencil 8 and 4 samples a pixel; "rgb565d16s0ms0" has no alpha.
 */
public record ConfigName(int red, int green, int blue, int alpha, int depth, int stencil, int samples) {
    private static final Pattern NAME = Pattern.compile("(rgba|rgb)([0-9]+)d([0-9]+)s([0-9]+)ms([0-9]+)");
    /** What --config takes, for a usage error. */
    public static final String FORM = "a config's name (rgba8888d24s8ms0: channels and their bits, d depth,"
            + " s stencil, ms samples; rgb for no alpha)";

    /** The name, or null when it is not one; each channel has 1 to 16 bits, "1" then a digit for 10 and more. */
    public static ConfigName parse(String name) {
        Matcher m = NAME.matcher(name);
        if (!m.matches()) return null;
        int channels = m.group(1).length();
        int[] bits = channelBits(m.group(2), channels);
        Integer depth = small(m.group(3));
        Integer stencil = small(m.group(4));
        Integer samples = small(m.group(5));
        if (bits == null || depth == null || stencil == null || samples == null) return null;
        return new ConfigName(bits[0], bits[1], bits[2], channels == 4 ? bits[3] : 0, depth, stencil, samples);
    }

    // "8888" is 8,8,8,8 and "1010102" is 10,10,10,2: a channel is one digit
    // from 1 to 9, or 1 and a digit for 10 to 16; only one split may fit.
    private static int[] channelBits(String digits, int channels) {
        int[] bits = new int[channels];
        int splits = split(digits, 0, 0, bits, new int[channels]);
        return splits == 1 ? bits : null;
    }

    private static int split(String digits, int at, int channel, int[] found, int[] now) {
        if (channel == now.length) {
            if (at != digits.length()) return 0;
            System.arraycopy(now, 0, found, 0, now.length);
            return 1;
        }
        int ways = 0;
        for (int length = 1; length <= 2 && at + length <= digits.length(); length++) {
            int value = Integer.parseInt(digits.substring(at, at + length));
            boolean fits = length == 1 ? value >= 1 : value >= 10 && value <= 16;
            if (!fits) continue;
            now[channel] = value;
            ways += split(digits, at + length, channel + 1, found, now);
        }
        return ways;
    }

    private static Integer small(String digits) {
        if (digits.length() > 1 && digits.startsWith("0") || digits.length() > 3) return null;
        return Integer.parseInt(digits);
    }

    /** The sizes in the order the natives take them. */
    public int[] sizes() {
        return new int[] {red, green, blue, alpha, depth, stencil, samples};
    }

    public static ConfigName of(int[] sizes, int from) {
        return new ConfigName(sizes[from], sizes[from + 1], sizes[from + 2], sizes[from + 3], sizes[from + 4],
                sizes[from + 5], sizes[from + 6]);
    }

    /**
     * How far another config is from this one, for the nearest: a bit of
     * colour counts as much as 8 of depth or stencil, a sample as a bit.
     */
    public double distance(ConfigName other) {
        return Math.abs(red - other.red) + Math.abs(green - other.green) + Math.abs(blue - other.blue)
                + Math.abs(alpha - other.alpha) + (Math.abs(depth - other.depth) + Math.abs(stencil - other.stencil))
                / 8.0 + Math.abs(samples - other.samples);
    }

    /** In words: "RGBA 8888, depth 24, stencil 8", "RGB 565, depth 16, stencil 0, 4 samples". */
    public String describe() {
        String colour = alpha > 0 ? "RGBA " + red + green + blue + alpha : "RGB " + red + green + blue;
        return colour + ", depth " + depth + ", stencil " + stencil + (samples > 0 ? ", " + samples + " samples" : "");
    }

    @Override
    public String toString() {
        String colour = alpha > 0 ? "rgba" + red + green + blue + alpha : "rgb" + red + green + blue;
        return colour + "d" + depth + "s" + stencil + "ms" + samples;
    }
}
