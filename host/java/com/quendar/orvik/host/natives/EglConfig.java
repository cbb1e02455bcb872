package com.quendar.orvik.host.natives;

import com.quendar.orvik.host.values.ConfigName;
import java.util.ArrayList;
import java.util.List;

/**
 * One config of an EGL display, as NativeHost.CONFIG_ROW_LENGTH values of
 * its attributes give it: EGL_CONFIG_ID, the sizes, EGL_SURFACE_TYPE,
 * EGL_RENDERABLE_TYPE, EGL_NATIVE_VISUAL_ID, EGL_CONFIG_CAVEAT and
 * EGL_COLOR_COMPONENT_TYPE_EXT (0 where EGL has no float configs).
 */
public record EglConfig(int id, ConfigName name, int surfaceType, int renderableType, int nativeVisual,
        int caveat, int componentType) {
    public static final int WINDOW_BIT = 0x0004;
    public static final int PBUFFER_BIT = 0x0001;
    private static final int PIXMAP_BIT = 0x0002;
    private static final int ES2_BIT = 0x0004;
    private static final int SLOW_CONFIG = 0x3050;
    private static final int NON_CONFORMANT_CONFIG = 0x3051;
    private static final int COMPONENT_FLOAT = 0x333B;

    /** The configs of rows, in their order. */
    public static List<EglConfig> of(int[] rows) {
        List<EglConfig> configs = new ArrayList<>();
        for (int at = 0; at + NativeHost.CONFIG_ROW_LENGTH <= rows.length; at += NativeHost.CONFIG_ROW_LENGTH) {
            configs.add(new EglConfig(rows[at], ConfigName.of(rows, at + 1), rows[at + 8], rows[at + 9],
                    rows[at + 10], rows[at + 11], rows[at + 12]));
        }
        return configs;
    }

    /**
     * Whether the host can draw with it to surfaceBit's surfaces: GL ES 2.0
     * on them, in fixed point, as a choice by sizes alone gets (EGL leaves
     * float configs out unless they are asked for).
     */
    public boolean drawsTo(int surfaceBit) {
        return (surfaceType & surfaceBit) != 0 && rendersEs2() && !isFloat();
    }

    public boolean isFloat() {
        return componentType == COMPONENT_FLOAT;
    }

    public boolean rendersEs2() {
        return (renderableType & ES2_BIT) != 0;
    }

    /** "window,pbuffer": the surfaces it makes. */
    public String surfaces() {
        List<String> kinds = new ArrayList<>();
        if ((surfaceType & WINDOW_BIT) != 0) kinds.add("window");
        if ((surfaceType & PBUFFER_BIT) != 0) kinds.add("pbuffer");
        if ((surfaceType & PIXMAP_BIT) != 0) kinds.add("pixmap");
        return kinds.isEmpty() ? "-" : String.join(",", kinds);
    }

    public String caveatWord() {
        return caveat == SLOW_CONFIG ? "slow" : caveat == NON_CONFORMANT_CONFIG ? "non-conformant" : "none";
    }
}
