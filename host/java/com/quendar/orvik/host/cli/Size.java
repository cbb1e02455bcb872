package com.quendar.orvik.host.cli;

import java.util.regex.Matcher;
import java.util.regex.Pattern;
import picocli.CommandLine.ITypeConverter;
import picocli.CommandLine.TypeConversionException;

/** A surface size in pixels, written WxH. */
public record Size(int width, int height) {
    @Override
    public String toString() {
        return width + "x" + height;
    }

    // Written out, as a record's own are bootstrapped through method handles
    // on first use: 15 ms of the first frame, which compares sizes.
    @Override
    public boolean equals(Object other) {
        return other instanceof Size s && s.width == width && s.height == height;
    }

    @Override
    public int hashCode() {
        return 31 * width + height;
    }

    static final class Converter implements ITypeConverter<Size> {
        private static final Pattern FORM = Pattern.compile("([1-9][0-9]{0,4})x([1-9][0-9]{0,4})");

        @Override
        public Size convert(String value) {
            Matcher m = FORM.matcher(value);
            if (!m.matches()) {
                throw new TypeConversionException("expected WxH, two whole numbers from 1 to 99999 (e.g. 480x800), not '"
                        + value + "'");
            }
            return new Size(Integer.parseInt(m.group(1)), Integer.parseInt(m.group(2)));
        }
    }
}
