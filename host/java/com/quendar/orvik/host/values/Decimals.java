package com.quendar.orvik.host.values;

import java.math.BigDecimal;
import java.math.RoundingMode;

/**
 * Numbers with a fixed count of decimals, as "%.2f" writes them but with a
 * point in every locale. Not through Formatter: its first use loads the
 * locale data, a cost every start would pay.
 */
public final class Decimals {
    private Decimals() {}

    // Rounded half up from the shortest decimal that reads back as the value
    // (1.005 to 1.01), and a negative value that rounds to zero keeps its sign.
    public static String fixed(double value, int places) {
        if (!Double.isFinite(value)) return Double.toString(value);
        String fixed = BigDecimal.valueOf(value).setScale(places, RoundingMode.HALF_UP).toPlainString();
        return value < 0 && !fixed.startsWith("-") ? "-" + fixed : fixed;
    }

    /** As fixed, with a sign on every value but zero: "+168.5". */
    public static String signed(double value, int places) {
        String fixed = fixed(value, places);
        return fixed.startsWith("-") || BigDecimal.valueOf(value).signum() == 0 || !Double.isFinite(value) ? fixed
                : "+" + fixed;
    }
}
