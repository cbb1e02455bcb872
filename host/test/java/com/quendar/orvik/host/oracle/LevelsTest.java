package com.quendar.orvik.host.oracle;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

class LevelsTest {
    // The level nearest v * (2^b - 1), read back in 8 bits; frame 50's grey lies a hair below a tie at 5 and 6 bits.
    @ParameterizedTest(name = "{0} at {1} bits reads {2}")
    @CsvSource({"0.0, 5, 0", "1.0, 5, 255", "0.38, 5, 99", "0.09, 5, 25", "0.49999979, 5, 123", "0.5, 5, 132",
        "0.0, 6, 0", "1.0, 6, 255", "0.38, 6, 97", "0.17, 6, 45", "0.49999979, 6, 125", "0.5, 6, 130",
        "0.0, 8, 0", "1.0, 8, 255", "0.38, 8, 97", "0.01, 8, 3", "0.5, 8, 128", "0.38, 0, 255", "0.38, 4, 102"})
    void aChannelReadsAsItsNearestLevel(double v, int bits, int read) {
        assertEquals(read, Levels.read(v, bits));
    }

    // Every level of the channel passes as either expansion a GL gives it, and no other level's does: the
    // tolerance is under half the closest two levels' distance.
    @ParameterizedTest(name = "{0} bits")
    @ValueSource(ints = {4, 5, 6})
    void eachLevelPassesAsBothExpansionsAndNoOther(int bits) {
        int top = (1 << bits) - 1;
        int tolerance = Levels.tolerance(bits);
        for (int level = 0; level <= top; level++) {
            int expected = Levels.read((double) level / top, bits);
            for (int other = 0; other <= top; other++) {
                for (int read : new int[] {repeated(other, bits), (int) Math.round(other * 255.0 / top)}) {
                    boolean passes = Math.abs(read - expected) <= tolerance;
                    assertEquals(other == level, passes, "level " + other + " read as " + read + " against level "
                            + level + " (" + expected + ")");
                }
            }
        }
    }

    private static int repeated(int level, int bits) {
        int read = 0;
        for (int shift = 8 - bits; shift > -bits; shift -= bits) read |= shift >= 0 ? level << shift : level >> -shift;
        return read & 0xff;
    }
}
