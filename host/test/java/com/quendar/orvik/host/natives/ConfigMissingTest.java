package com.quendar.orvik.host.natives;

import static org.junit.jupiter.api.Assertions.assertEquals;

import com.quendar.orvik.host.values.ConfigName;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;

/** A config the display lacks is told with the nearest it has that the run could draw with. */
class ConfigMissingTest {
    private static final int ES2 = 0x0004;
    private static final int FIXED = 0x333A;
    private static final int FLOAT = 0x333B;

    private static int[] rows(Object[]... configs) {
        List<Integer> values = new ArrayList<>();
        int id = 1;
        for (Object[] c : configs) {
            values.add(id++);
            for (int size : ConfigName.parse((String) c[0]).sizes()) values.add(size);
            values.addAll(List.of((Integer) c[1], (Integer) c[2], 0, 0x3038, (Integer) c[3]));
        }
        assertEquals(configs.length * NativeHost.CONFIG_ROW_LENGTH, values.size());
        return values.stream().mapToInt(Integer::intValue).toArray();
    }

    @Test
    void theNearestDrawableConfigsAreNamedNearestFirstEachOnce() {
        int pbuffer = EglConfig.PBUFFER_BIT;
        int window = EglConfig.WINDOW_BIT;
        int[] offered = rows(
                new Object[] {"rgba8888d24s8ms4", window, ES2, FIXED},       // no pbuffer
                new Object[] {"rgba8888d24s8ms0", pbuffer, ES2, FIXED},
                new Object[] {"rgba16161616d24s8ms8", pbuffer, ES2, FLOAT},   // float
                new Object[] {"rgba8888d24s8ms8", pbuffer, 0x0001, FIXED},    // GL ES 1 alone
                new Object[] {"rgb565d16s0ms0", pbuffer, ES2, FIXED},
                new Object[] {"rgba8888d24s8ms0", pbuffer | window, ES2, FIXED},
                new Object[] {"rgba8888d16s0ms4", pbuffer, ES2, FIXED},
                new Object[] {"rgba8888d24s0ms4", pbuffer, ES2, 0});        // no float configs here
        ConfigName wanted = ConfigName.parse("rgba8888d24s8ms16");
        String message = new ConfigMissingException(wanted.sizes(), pbuffer, offered).getMessage();
        assertEquals("--config rgba8888d24s8ms16: this GL has no such EGL config for GL ES 2.0 pbuffers; the nearest:"
                + " rgba8888d24s0ms4, rgba8888d16s0ms4, rgba8888d24s8ms0", message);
        assertEquals(List.of("rgba8888d24s8ms4"), ConfigMissingException.nearest(wanted, window, EglConfig.of(offered))
                .subList(0, 1));
        assertEquals("--config rgba8888d24s8ms16: this GL has no such EGL config for GL ES 2.0 windows, nor any other",
                new ConfigMissingException(wanted.sizes(), window, rows()).getMessage());
    }
}
