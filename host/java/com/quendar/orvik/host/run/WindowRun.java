package com.quendar.orvik.host.run;

import com.quendar.orvik.host.cli.ExitCode;
import com.quendar.orvik.host.cli.RunOptions;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.natives.NativeWindow;
import java.awt.AWTError;
import java.awt.HeadlessException;
import java.lang.reflect.InvocationTargetException;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.FutureTask;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.TimeoutException;

/**
 * --window: the window on AWT's threads, the run on a render thread of its
 * own where the context is current, from init to the summary. The close
 * button, Ctrl+C and --frames end it the same way: the render thread
 * finishes its frame, prints the summary and releases EGL, then the window
 * is disposed of.
 */
public final class WindowRun {
    private static final long SHOW_TIMEOUT_SECONDS = 10;
    private static final long STOP_TIMEOUT_SECONDS = 10;

    private final RunOptions options;
    private final Printer printer;

    public WindowRun(RunOptions options, Printer printer) {
        this.options = options;
        this.printer = printer;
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
            viewer = Viewer.open(options.size());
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
                () -> new RenderRun(options, printer, size -> WindowTarget.open(viewer, swapInterval)).run());
        Thread hook = new Thread(() -> stopOnSignal(viewer, frames), "orvik-signal-stop");
        Runtime.getRuntime().addShutdownHook(hook);
        new Thread(frames, "orvik-render").start();
        int code = exitCode(frames, Long.MAX_VALUE);
        try {
            Runtime.getRuntime().removeShutdownHook(hook);
        } catch (IllegalStateException shuttingDown) {
            // A signal came as the run ended: the hook disposes and exits.
        }
        viewer.dispose();
        return code;
    }

    // Ctrl+C or SIGTERM: the JVM is on its way out and runs this. The run
    // ends as a closed window ends it, and halt keeps the run's exit status
    // rather than the signal's.
    private void stopOnSignal(Viewer viewer, FutureTask<Integer> frames) {
        viewer.requestClose();
        int code;
        try {
            code = exitCode(frames, STOP_TIMEOUT_SECONDS);
            viewer.dispose();
        } catch (InterruptedException e) {
            code = ExitCode.FAILED;
        }
        System.out.flush();
        System.err.flush();
        Runtime.getRuntime().halt(code);
    }

    private int exitCode(FutureTask<Integer> frames, long seconds) throws InterruptedException {
        try {
            return frames.get(seconds, TimeUnit.SECONDS);
        } catch (ExecutionException e) {
            printer.error("orvik: the render thread failed: " + e.getCause());
            return ExitCode.FAILED;
        } catch (TimeoutException e) {
            printer.error("orvik: the render thread did not stop within " + seconds + " s");
            return ExitCode.FAILED;
        }
    }
}
