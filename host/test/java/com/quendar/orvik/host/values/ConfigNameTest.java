package com.quendar.orvik.host.values;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/** A config's name read into its sizes and written back as it was, and the names that are none. */
class ConfigNameTest {
    @ParameterizedTest(name = "{0}")
    @CsvSource({
        "rgba8888d24s8ms4, 8, 8, 8, 8, 24, 8, 4",
        "rgb565d16s0ms0, 5, 6, 5, 0, 16, 0, 0",
        "rgba1010102d0s0ms0, 10, 10, 10, 2, 0, 0, 0",
        "rgb101010d32s0ms2, 10, 10, 10, 0, 32, 0, 2",
        "rgba16161616d24s8ms16, 16, 16, 16, 16, 24, 8, 16",
        "rgba1111d0s0ms0, 1, 1, 1, 1, 0, 0, 0"})
    void aNameReadsAsItsSizesAndIsWrittenBackTheSame(String name, int r, int g, int b, int a, int depth,
            int stencil, int samples) {
        ConfigName config = ConfigName.parse(name);
        assertArrayEquals(new int[] {r, g, b, a, depth, stencil, samples}, config.sizes(), name);
        assertEquals(name, config.toString());
        assertEquals(config, ConfigName.of(config.sizes(), 0));
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {
        "rgba888d24s8ms0",    // three channels' bits for four
        "rgb5650d16s0ms0",    // a channel of 0 bits
        "rgb1111d0s0ms0",     // 11,1,1 or 1,11,1 or 1,1,11
        "rgba8888d24s8",      // no samples
        "rgb565d016s0ms0",    // a leading 0
        "RGBA8888d24s8ms0",
        "rgba8888d24s8ms4 ",
        "rgba17171717d0s0ms0",
        "rgba8888d1024s0ms0",
        "list0"})
    void aNameThatIsNotOneReadsAsNull(String name) {
        assertNull(ConfigName.parse(name));
    }
}
