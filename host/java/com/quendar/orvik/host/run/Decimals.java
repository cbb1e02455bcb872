package com.quendar.orvik.host.run;

import java.math.BigDecimal;
import java.math.RoundingMode;

/**
 * Numbers with a fixed count of decimals, as "%.2f" writes them but with a
 * point in every locale. Not through Formatter: its first use loads the
 * locale data, about 17 ms of every start.
 */
final class Decimals {
    private Decimals() {}

    static String fixed(double value, int places) {
        if (!Double.isFinite(value)) return Double.toString(value);
        return new BigDecimal(value).setScale(places, RoundingMode.HALF_UP).toPlainString();
    }
}
