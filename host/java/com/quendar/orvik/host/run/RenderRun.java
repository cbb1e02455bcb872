package com.quendar.orvik.host.run;

import com.quendar.orvik.host.cli.ExitCode;
import com.quendar.orvik.host.cli.RunOptions;
import com.quendar.orvik.host.cli.Size;
import com.quendar.orvik.host.lifecycle.ProgramKeeper;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.GlStrings;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.natives.SizeLimitException;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.output.Report;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.nio.file.Files;
import java.util.List;
import java.util.function.Function;

/**
 * One run of the renderer: open the target, check that the GL can draw the
 * size asked for, make the outputs, check the renderer, init, the frames, the
 * summary. The context is current on the calling thread, and
 * init and every step run on it one after another.
 */
public final class RenderRun {
    private final RunOptions options;
    private final Printer printer;
    private final Function<Size, RenderTarget> targets;

    public RenderRun(RunOptions options, Printer printer, Function<Size, RenderTarget> targets) {
        this.options = options;
        this.printer = printer;
        this.targets = targets;
    }

    public int run() {
        try (RenderTarget target = targets.apply(options.size())) {
            checkViewport();
            return runOn(target);
        } catch (SizeLimitException e) {
            printer.error("orvik: --size " + options.size() + ": " + e.getMessage());
            return ExitCode.USAGE;
        } catch (GraphicsException | UnsatisfiedLinkError e) {
            printer.error("orvik: " + e.getMessage());
            return ExitCode.SETUP;
        }
    }

    // The GL clamps a larger viewport: the frames would be drawn, and
    // checked, at another size than asked for. The sizes a lifecycle takes
    // the surface to count as much as the first.
    private void checkViewport() {
        int[] max = NativeHost.maxViewportDims();
        List<Size> sizes = options.lifecycle() != null ? options.lifecycle().check(options.frames(), options.size())
                : List.of(options.size());
        for (Size size : sizes) {
            if (size.width() > max[0] || size.height() > max[1]) {
                String which = size.equals(options.size()) ? "" : " (" + size + ", which --lifecycle asks for)";
                throw new SizeLimitException("this GL's viewport is at most " + max[0] + "x" + max[1]
                        + " (GL_MAX_VIEWPORT_DIMS)" + which);
            }
        }
    }

    // The outputs are made once the size is known to fit: a size refused leaves no file behind.
    private int runOn(RenderTarget target) {
        Report report;
        try {
            if (options.wantsAnyPng()) Files.createDirectories(options.out());
            report = Report.open(options.report());
        } catch (IOException e) {
            printer.error("orvik: cannot write the output asked for: " + e);
            return ExitCode.USAGE;
        }
        try (report) {
            LogRouter log = new LogRouter(printer, report, options.quiet());
            NativeHost.setLogListener(log);
            try {
                return render(target, log, report);
            } finally {
                NativeHost.setLogListener(null);
            }
        } catch (IOException | UncheckedIOException e) {
            printer.error("orvik: " + e.getMessage());
            return ExitCode.FAILED;
        }
    }

    // init is given the surface's size, which a window manager may have chosen.
    private int render(RenderTarget target, LogRouter log, Report report) throws IOException {
        Size size = target.size();
        ConfigSizes config = target.config();
        GlStrings gl = GlStrings.ofCurrentContext();
        if (!options.quiet()) {
            printer.line("orvik: " + target.describe() + ", EGL " + target.eglVersion() + " (" + target.eglVendor()
                    + "), config " + config.describe());
        }
        report.setup(options.stack() != null ? options.stack().name() : null, target.describe(), size.width(),
                size.height(), options.frames(), options.verify(), options.expectRenderer(), options.command(),
                target.eglVendor(), target.eglVersion(), config, gl);
        String reason = rendererProblem(gl.renderer());
        if (reason != null) {
            printer.error("orvik: " + reason);
            report.summaryBeforeFrames(reason);
            return ExitCode.FAILED;
        }
        Oracle oracle = options.verify() ? new Oracle(size.width(), size.height(), config) : null;
        log.setFrame(0);
        ProgramKeeper keeper = new ProgramKeeper();
        keeper.init(size);
        LifecyclePlayer player = options.lifecycle() == null ? null
                : new LifecyclePlayer(options.lifecycle().events(), target, keeper, log, report,
                        options.quiet() ? null : printer);
        FrameLoop.Result result =
                new FrameLoop(options, target, size, oracle, log, report, printer, keeper, player).run();
        Summary summary = new Summary(options, oracle, log.glErrors(), result, player == null ? null : player.tally());
        summary.print(printer);
        summary.report(report);
        return summary.verdict().exitCode();
    }

    // The stack's environment may not have taken: a GL that is not the stack's fails as the guard does.
    private String rendererProblem(String renderer) {
        if (options.stack() != null && !renderer.startsWith(options.stack().renderer())) {
            return "GL_RENDERER \"" + renderer + "\" is not stack " + options.stack().name() + "'s, which starts \""
                    + options.stack().renderer() + "\" (--gl)";
        }
        if (options.expectRenderer() != null && !renderer.contains(options.expectRenderer())) {
            return "GL_RENDERER \"" + renderer + "\" does not contain \"" + options.expectRenderer()
                    + "\" (--expect-renderer)";
        }
        return null;
    }
}
