package com.quendar.orvik.host.values;

import java.util.regex.Matcher;
import java.util.regex.Pattern;

/** A surface size in pixels, written WxH. */
public record Size(int width, int height) {
    @Override
    public String toString() {
        return width + "x" + height;
    }

    // Written out, as a record's own are bootstrapped through method handles
    // on first use, a cost the first frame, which compares sizes, would pay.
    @Override
    public boolean equals(Object other) {
        return other instanceof Size s && s.width == width && s.height == height;
    }

    @Override
    public int hashCode() {
        return 31 * width + height;
    }

    private static final Pattern FORM = Pattern.compile("([1-9][0-9]{0,4})x([1-9][0-9]{0,4})");

    /** "WxH", two whole numbers from 1 to 99999. */
    public static Size parse(String text) {
        Matcher m = FORM.matcher(text);
        if (!m.matches()) {
            throw new IllegalArgumentException("expected WxH, two whole numbers from 1 to 99999 (e.g. 480x800), not '"
                    + text + "'");
        }
        return new Size(Integer.parseInt(m.group(1)), Integer.parseInt(m.group(2)));
    }
}
