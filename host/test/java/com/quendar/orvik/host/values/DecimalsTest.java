package com.quendar.orvik.host.values;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.Locale;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The summary's numbers read as Formatter's "%.Nf" would write them, in the root locale. */
class DecimalsTest {
    @ParameterizedTest(name = "{0} to {1} places")
    @CsvSource({"0.125, 2", "1.005, 2", "2.5, 0", "3.5, 0", "1801.49, 0", "0.0, 2", "-0.004, 2", "12345678.9, 2",
        "1e-9, 2", "0.999, 2", "0.0049999, 2", "1234.5, 0", "-2.5, 0", "NaN, 2", "Infinity, 0"})
    void writesWhatFormatterWrites(double value, int places) {
        assertEquals(String.format(Locale.ROOT, "%." + places + "f", value), Decimals.fixed(value, places),
                "decimals of " + value);
    }
}
