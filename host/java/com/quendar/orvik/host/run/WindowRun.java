package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.surface.Viewer;
import com.quendar.orvik.host.surface.WindowTarget;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.natives.ConfigMissingException;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.natives.NativeWindow;
import java.awt.AWTError;
import java.awt.HeadlessException;
import java.lang.reflect.InvocationTargetException;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.FutureTask;
import java.util.function.Function;

/**
 * --window: the window on AWT's threads, the run on a render thread of its
 * own where the context is current, from init to the summary. The close
 * button, SIGINT or SIGTERM, --frames, the window destroyed by another
 * client and the X server going away end it the same way: the render thread
 * finishes its frame, prints the summary and releases EGL, then the window
 * is disposed of. A window lost is not: with the X server gone AWT's threads
 * are stuck on its connection, and the process ends without them.
 */
public final class WindowRun {
    private static final long SHOW_TIMEOUT_SECONDS = 10;

    private final RunOptions options;
    private final Printer printer;
    private final Function<String, GlStack> stacks;
    private final Watchdog watchdog;

    /** stacks and watchdog as RenderRun takes them. */
    public WindowRun(RunOptions options, Printer printer, Function<String, GlStack> stacks, Watchdog watchdog) {
        this.options = options;
        this.printer = printer;
        this.stacks = stacks;
        this.watchdog = watchdog;
    }

    public int run() {
        String display = System.getenv("DISPLAY");
        if (display == null || display.isEmpty()) {
            printer.error("orvik: --window needs an X display, and DISPLAY is not set");
            return ExitCode.SETUP;
        }
        Viewer viewer;
        try {
            NativeWindow.initX11Threads();
            // A config's window is made on its visual: the config is looked for first.
            long[] visuals = options.config() == null ? null
                    : NativeWindow.configVisuals(display, options.config().sizes());
            viewer = Viewer.open(options.size(), options.fullscreen(), visuals);
        } catch (ConfigMissingException e) {
            printer.error("orvik: " + e.getMessage());
            return ExitCode.SETUP;
        } catch (InvocationTargetException e) {
            return setupFailed(e.getCause());
        } catch (GraphicsException | UnsatisfiedLinkError | AWTError | HeadlessException e) {
            return setupFailed(e);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return ExitCode.SETUP;
        }
        try {
            return runShown(viewer);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            return ExitCode.FAILED;
        }
    }

    private int setupFailed(Throwable e) {
        printer.error("orvik: cannot open a window on DISPLAY=" + System.getenv("DISPLAY") + ": " + e.getMessage());
        return ExitCode.SETUP;
    }

    private int runShown(Viewer viewer) throws InterruptedException {
        if (!viewer.awaitShown(SHOW_TIMEOUT_SECONDS)) {
            printer.error("orvik: the window was not shown within " + SHOW_TIMEOUT_SECONDS + " s");
            viewer.dispose();
            return ExitCode.SETUP;
        }
        int swapInterval = options.fps() > 0 ? 0 : 1;
        FutureTask<Integer> frames = new FutureTask<>(
                () -> new RenderRun(options, printer, size -> WindowTarget.open(viewer, swapInterval, options.config()), stacks,
                        watchdog).run());
        new Thread(frames, "orvik-render").start();
        int code = exitCode(frames);
        // Disposing of a window whose X resources are gone, or exiting
        // through AWT's shutdown, would act on them: end here.
        if (code == ExitCode.WINDOW_LOST || NativeWindow.connectionLost()) {
            System.out.flush();
            System.err.flush();
            Runtime.getRuntime().halt(code);
        }
        viewer.dispose();
        return code;
    }

    private int exitCode(FutureTask<Integer> frames) throws InterruptedException {
        try {
            return frames.get();
        } catch (ExecutionException e) {
            printer.error("orvik: the render thread failed: " + e.getCause());
            return ExitCode.FAILED;
        }
    }
}
