package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.natives.DisplayAhead;
import com.quendar.orvik.host.natives.EglConfig;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.natives.NativeWayland;
import com.quendar.orvik.host.natives.NativeWindow;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.RunOptions;
import java.util.ArrayList;
import java.util.List;

/**
 * --config list: the configs of the EGL display a run on this surface would
 * draw on, a line each in EGL's order, those it can draw with marked.
 */
public final class ConfigListing {
    /** What marks a config the run can draw with, at the start of its line. */
    public static final String MARK = "*";
    private static final String[] HEADINGS = {"", "config", "id", "surfaces", "ES2", "type", "visual", "caveat"};

    private ConfigListing() {}

    /** The configs of the display the surface's run opens; exit 3 when it cannot be opened. */
    public static int print(RunOptions.Surface surface, Printer printer) {
        List<EglConfig> configs;
        try {
            configs = EglConfig.of(rows(surface));
        } catch (GraphicsException | UnsatisfiedLinkError e) {
            printer.error("orvik: --config list: " + e.getMessage());
            return ExitCode.SETUP;
        }
        for (String line : lines(configs, surfaceBit(surface))) printer.result(line);
        printer.result(MARK + ": " + (surface == RunOptions.Surface.HEADLESS ? "a headless run" : "a " + surface.word()
                + " run") + " draws with it (--config NAME, --config all)");
        return ExitCode.OK;
    }

    /** EglConfig's surface bit for what the surface's run draws to. */
    public static int surfaceBit(RunOptions.Surface surface) {
        return surface == RunOptions.Surface.HEADLESS ? EglConfig.PBUFFER_BIT : EglConfig.WINDOW_BIT;
    }

    /** Every config of that display. */
    public static List<EglConfig> configs(RunOptions.Surface surface) {
        return EglConfig.of(rows(surface));
    }

    private static int[] rows(RunOptions.Surface surface) {
        switch (surface) {
            case X11_WINDOW:
                String display = System.getenv("DISPLAY");
                if (display == null || display.isEmpty()) throw new GraphicsException("DISPLAY is not set");
                return NativeWindow.configRows(display);
            case WAYLAND:
                return NativeWayland.configRows();
            default:
                // A second display beside the one made ready would be terminated under it.
                DisplayAhead.await(0);
                return NativeHost.headlessConfigRows();
        }
    }

    /** The table: a heading, then a line a config, columns aligned. */
    static List<String> lines(List<EglConfig> configs, int surfaceBit) {
        List<String[]> cells = new ArrayList<>();
        cells.add(HEADINGS);
        for (EglConfig c : configs) {
            cells.add(new String[] {c.drawsTo(surfaceBit) ? MARK : "", c.name().toString(), Integer.toString(c.id()),
                c.surfaces(), c.rendersEs2() ? "yes" : "no", c.isFloat() ? "float" : "fixed",
                c.nativeVisual() == 0 ? "-" : "0x" + Integer.toHexString(c.nativeVisual()), c.caveatWord()});
        }
        int[] widths = new int[HEADINGS.length];
        for (String[] line : cells) {
            for (int i = 0; i < line.length; i++) widths[i] = Math.max(widths[i], line[i].length());
        }
        List<String> lines = new ArrayList<>();
        for (String[] line : cells) {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < line.length; i++) {
                if (i > 0) text.append(' ');
                // The id to the right, the rest to the left.
                String pad = " ".repeat(widths[i] - line[i].length());
                text.append(i == 2 ? pad + line[i] : i == line.length - 1 ? line[i] : line[i] + pad);
            }
            lines.add(text.toString());
        }
        return lines;
    }
}
