package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.surface.RenderTarget;
import com.quendar.orvik.host.lifecycle.ProgramKeeper;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.GlStrings;
import com.quendar.orvik.host.natives.GraphicsException;
import com.quendar.orvik.host.natives.NativeHost;
import com.quendar.orvik.host.natives.SizeLimitException;
import com.quendar.orvik.host.output.OutputFolders;
import com.quendar.orvik.host.output.AtomicFile;
import com.quendar.orvik.host.output.Report;
import com.quendar.orvik.host.output.RunNote;
import com.quendar.orvik.host.output.WriteFailedException;
import com.quendar.orvik.host.process.ParentLink;
import com.quendar.orvik.host.values.Call;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.values.TraceMarker;
import com.quendar.orvik.host.values.Verdict;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.FileSystemException;
import java.util.List;
import java.util.Locale;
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
    private final Function<String, GlStack> stacks;
    private final Watchdog watchdog;
    private final FrameSource source;
    private boolean summaryReported;
    private Expectations.Expected expected; // what --expect lists for this run, once its GL is known

    /**
     * stacks: the stack of the GL whose GL_RENDERER it is given, or null
     * (its read plan is how --verify reads, unless --reads says; --expect
     * names it); watchdog watches the calls of the thread this runs on.
     */
    public RenderRun(RunOptions options, Printer printer, Function<Size, RenderTarget> targets,
            Function<String, GlStack> stacks, Watchdog watchdog) {
        this(options, printer, targets, stacks, watchdog, FrameSource.LIBRARY);
    }

    /** source: where the frames come from, the library or a replay. */
    public RenderRun(RunOptions options, Printer printer, Function<Size, RenderTarget> targets,
            Function<String, GlStack> stacks, Watchdog watchdog, FrameSource source) {
        this.source = source;
        this.options = options;
        this.printer = printer;
        this.targets = targets;
        this.stacks = stacks;
        this.watchdog = watchdog;
    }

    public int run() {
        RenderTarget target = null;
        try {
            watchdog.enter(Call.SETUP, RunNote.SETTING_UP);
            target = targets.apply(options.size());
            checkViewport(target);
            watchdog.leave();
            return runOn(target);
        } catch (SizeLimitException e) {
            printer.error("orvik: --size " + options.size() + ": " + e.getMessage());
            return ExitCode.USAGE;
        } catch (GraphicsException | UnsatisfiedLinkError e) {
            printer.error("orvik: " + e.getMessage());
            return ExitCode.SETUP;
        } finally {
            source.close();
            if (target != null) {
                watchdog.enter(Call.TEARDOWN, RunNote.SETTING_UP);
                target.close();
            }
            watchdog.leave();
        }
    }

    // The GL clamps a larger viewport: the frames would be drawn, and
    // checked, at another size than asked for. The sizes a lifecycle takes
    // the surface to count as much as the first, and so does the largest
    // surface the target can take: past it a resize would fail mid-run.
    private void checkViewport(RenderTarget target) {
        MaxViewport max = MaxViewport.ofGl();
        Size largest = target.largestSize();
        List<Size> sizes = options.lifecycle() != null ? options.lifecycle().check(options.frames(), options.size())
                : List.of(options.size());
        for (Size size : sizes) {
            String which = size.equals(options.size()) ? "" : " (" + size + ", which --lifecycle asks for)";
            if (!max.holds(size)) throw new SizeLimitException("this GL's viewport is at most " + max + which);
            if (largest != null && (size.width() > largest.width() || size.height() > largest.height())) {
                throw new SizeLimitException("the EGL config's pbuffers are at most " + largest
                        + " (EGL_MAX_PBUFFER_WIDTH x EGL_MAX_PBUFFER_HEIGHT)" + which);
            }
        }
    }

    // The outputs are made once the size is known to fit: a size refused
    // leaves no file behind, and outputs that cannot be made leave no folder.
    private int runOn(RenderTarget target) {
        OutputFolders folders = new OutputFolders();
        String making = "--out " + options.out();
        Report report;
        try {
            if (options.wantsAnyPng()) {
                folders.make(options.out(), AtomicFile.temporaryName(options.frameName(options.frames())
                        + "-difference.png"));
            }
            making = "--report " + options.report();
            if (options.report() != null) folders.make(options.report().toAbsolutePath().getParent(), null);
            report = Report.open(options.report());
        } catch (IOException e) {
            folders.removeMade();
            String reason = e instanceof FileSystemException f && f.getReason() != null ? f.getReason() : e.toString();
            printer.error("orvik: " + making + ": cannot make it: " + reason);
            return ExitCode.USAGE;
        }
        try (report) {
            RunNote note = RunNote.fromEnvironment();
            note.report(options.report(), options.reportAsked());
            report.earlierTries(ParentLink.earlierTries());
            watchdog.ending((verdict, reason, exit) -> {
                endWithoutFrames(report, verdict, reason);
                note.said(reason);
                printer.result("orvik: verdict: " + Expectations.Expected.say(expected, verdict, reason));
                return expected == null ? exit : expected.exitCode(verdict, exit);
            }, note);
            LogRouter log = new LogRouter(printer, report, options.quiet(), note);
            NativeHost.setLogListener(log);
            try {
                return render(target, log, report, note);
            } catch (WriteFailedException e) {
                printer.error("orvik: " + e.getMessage());
                if (!summaryReported && watchdog.claimEnd(ExitCode.OUTPUT)) {
                    endWithoutFrames(report, Verdict.ERROR, e.getMessage());
                }
                note.said(Verdict.ERROR.word().toUpperCase(Locale.ROOT) + ": " + e.getMessage());
                return ExitCode.OUTPUT;
            } finally {
                NativeHost.setLogListener(null);
            }
        } catch (IOException e) {
            printer.error("orvik: cannot close the report " + options.report() + ": " + e.getMessage());
            return ExitCode.OUTPUT;
        }
    }

    // init is given the surface's size, which a window manager may have chosen.
    private int render(RenderTarget target, LogRouter log, Report report, RunNote note) {
        Size size = target.size();
        ConfigSizes config = target.config();
        GlStrings gl = GlStrings.ofCurrentContext();
        if (!options.quiet()) {
            printer.note("orvik: " + target.describe() + ", EGL " + target.eglVersion() + " (" + target.eglVendor()
                    + "), config " + config.describe());
        }
        report.setup(options.stack() != null ? options.stack().name() : null, target.describe(), size.width(),
                size.height(), options.frames(), options.verify(), options.expectRenderer(), options.command(),
                target.eglVendor(), target.eglVersion(), config, gl);
        GlStack stack = options.stack() != null ? options.stack() : stacks.apply(gl.renderer());
        expected = stack == null ? null : options.expectations().of(stack.name(), Expectations.thisArch(),
                options.surface(), config.name());
        report.expect(expected);
        String reason = rendererProblem(gl.renderer());
        if (reason != null) {
            printer.error("orvik: " + reason);
            int exit = exit(Verdict.FAIL, ExitCode.FAILED);
            watchdog.claimEnd(exit);
            summaryReported = true;
            report.summaryWithoutFrames(Verdict.FAIL, reason);
            String said = Verdict.FAIL.word().toUpperCase(Locale.ROOT) + ": " + reason;
            printer.result("orvik: verdict: " + Expectations.Expected.say(expected, Verdict.FAIL, said));
            note.said(said);
            return exit;
        }
        ReadPlan plan = !options.verify() ? null : options.reads() != null ? options.reads()
                : stack != null ? stack.reads() : ReadPlan.OTHER_GLS;
        log.setFrame(0);
        ProgramKeeper keeper = new ProgramKeeper();
        boolean traced = TraceMarker.recording();
        if (traced) NativeHost.insertEventMarker(TraceMarker.start(size).getBytes(StandardCharsets.US_ASCII));
        watchdog.enter(Call.INIT, 0);
        source.init(keeper, size);
        watchdog.leave();
        log.rethrowFailure();
        LifecyclePlayer player = options.lifecycle() == null ? null
                : new LifecyclePlayer(options.lifecycle().events(), target, keeper, log, report,
                        options.quiet() ? null : printer);
        FrameLoop.Result result =
                new FrameLoop(options, target, size, plan, log, report, printer, keeper, player, watchdog, source).run();
        if (traced) NativeHost.insertEventMarker(TraceMarker.end(result.frames()).getBytes(StandardCharsets.US_ASCII));
        Summary summary = new Summary(options, log.glErrors(), log.errorRecords(), result,
                player == null ? null : player.tally());
        int exit = exit(summary.verdict().verdict(), summary.verdict().exitCode());
        watchdog.claimEnd(exit);
        // The report first: a stdout that fails then leaves a report that says how the frames went.
        summaryReported = true;
        summary.report(report);
        summary.print(printer, expected);
        note.said(summary.verdict().reason());
        return exit;
    }

    // A verdict --expect lists passes for the exit status, and a listed failure that passes fails.
    private int exit(Verdict verdict, int exit) {
        return expected == null ? exit : expected.exitCode(verdict, exit);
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

    // The report may be what failed; then it takes nothing more.
    private static void endWithoutFrames(Report report, Verdict verdict, String reason) {
        try {
            report.summaryWithoutFrames(verdict, reason);
        } catch (WriteFailedException e) {
            // Said already: the failure that ended the run.
        }
    }
}
