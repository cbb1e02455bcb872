package com.quendar.orvik.host.natives;

import com.quendar.orvik.host.values.ConfigName;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;

/** The display has no config of the sizes --config names for the surface and GL ES 2.0: the GL cannot do it. */
public final class ConfigMissingException extends GraphicsException {
    private static final long serialVersionUID = 1L;
    /** How many of the nearest configs the message names. */
    static final int NEAREST = 3;

    /** Made by the natives: the sizes wanted, the EGL_SURFACE_TYPE bit asked for and the display's config rows. */
    ConfigMissingException(int[] wanted, int surfaceBit, int[] offered) {
        this(ConfigName.of(wanted, 0), surfaceBit, EglConfig.of(offered));
    }

    public ConfigMissingException(ConfigName wanted, int surfaceBit, List<EglConfig> offered) {
        super(message(wanted, surfaceBit, offered));
    }

    private static String message(ConfigName wanted, int surfaceBit, List<EglConfig> offered) {
        String surface = surfaceBit == EglConfig.WINDOW_BIT ? "windows" : "pbuffers";
        List<String> nearest = nearest(wanted, surfaceBit, offered);
        return "--config " + wanted + ": this GL has no such EGL config for GL ES 2.0 " + surface
                + (nearest.isEmpty() ? ", nor any other" : "; the nearest: " + String.join(", ", nearest));
    }

    /** The names of the configs nearest to wanted that draw to surfaceBit's surfaces, nearest first, each once. */
    public static List<String> nearest(ConfigName wanted, int surfaceBit, List<EglConfig> offered) {
        List<ConfigName> names = new ArrayList<>();
        for (EglConfig config : offered) {
            if (config.drawsTo(surfaceBit) && !names.contains(config.name())) names.add(config.name());
        }
        // A stable sort: among as near, EGL's order.
        names.sort(Comparator.comparingDouble(wanted::distance));
        List<String> said = new ArrayList<>();
        for (ConfigName name : names.subList(0, Math.min(NEAREST, names.size()))) said.add(name.toString());
        return said;
    }
}
