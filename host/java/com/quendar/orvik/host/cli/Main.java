package com.quendar.orvik.host.cli;

import com.quendar.orvik.host.oracle.Probe;
import com.quendar.orvik.host.output.WriteFailedException;
import com.quendar.orvik.host.report.NotAReportException;
import com.quendar.orvik.host.report.ReportFiles;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.run.PbufferTarget;
import com.quendar.orvik.host.run.Printer;
import com.quendar.orvik.host.run.RenderRun;
import com.quendar.orvik.host.run.Signals;
import com.quendar.orvik.host.run.WaylandTarget;
import com.quendar.orvik.host.run.WindowRun;
import com.quendar.orvik.host.stack.GlStacks;
import com.quendar.orvik.host.stack.StackRuns;
import com.quendar.orvik.host.stack.VtestServer;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.LifecycleScript;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.Size;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStream;
import java.io.PrintStream;
import java.io.PrintWriter;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.TreeSet;
import java.util.concurrent.Callable;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine;

/**
 * The command line: parses the options, runs the renderer headless, in an X11
 * window or on a Wayland compositor, and exits with the verdict.
 */
public final class Main implements Callable<Integer> {
    private final Printer printer;
    // For --gl's runs and table; the run's own results go through the printer.
    private final PrintStream stdout;
    private final PrintStream stderr;
    private List<String> command;
    private final ReportCommand reportCommand = new ReportCommand();

    /** The parser this command belongs to, for usage errors found after parsing. */
    private CommandLine commandLine;

    // The options, once parsed (see Commands).
    private Size size;
    private Integer frames;
    private boolean window;
    private boolean wayland;
    private boolean fullscreen;
    private Integer fps;
    private Path out;
    private Integer pngEvery;
    private List<Integer> pngFrames;
    private boolean verify;
    private String expectRenderer;
    private Path report;
    private Path html;
    private Path junit;
    private String lifecycle;
    private boolean quiet;
    private String gl;

    /** The version in the jar's manifest, which the build writes from the project's. */
    static String[] version() {
        String version = Main.class.getPackage().getImplementationVersion();
        return new String[] {"orvik " + (version != null ? version : "(no version: not run from its jar)")};
    }

    // stdout as the file it is, so that a failed write says why; the
    // launcher says whether stderr is a terminal, which Java cannot tell.
    public static void main(String[] args) {
        boolean terminal = Boolean.getBoolean("orvik.stderrIsTerminal") && !"dumb".equals(System.getenv("TERM"));
        System.exit(execute(args, new FileOutputStream(FileDescriptor.out), System.err, terminal));
    }

    /** terminal: stderr is a terminal that takes escape codes. */
    static int execute(String[] args, OutputStream out, PrintStream err, boolean terminal) {
        Main main = new Main(new Printer(out, err, terminal), new PrintStream(out, true), err);
        main.command = new ArrayList<>(List.of("orvik"));
        main.command.addAll(List.of(args));
        CommandLine commandLine = main.commandLine();
        commandLine.setOut(new PrintWriter(out, true));
        commandLine.setErr(new PrintWriter(err, true));
        main.reportCommand.runsUnder(commandLine.getSubcommands().get("report"));
        commandLine.setParameterExceptionHandler((e, ignored) -> {
            err.println("orvik: " + e.getMessage() + " (see --help)");
            return ExitCode.USAGE;
        });
        return commandLine.execute(args);
    }

    private Main(Printer printer, PrintStream stdout, PrintStream stderr) {
        this.printer = printer;
        this.stdout = stdout;
        this.stderr = stderr;
    }

    /** The command line's model alone, for the bash completion the build writes. */
    static CommandLine model() {
        return new Main(null, null, null).commandLine();
    }

    private CommandLine commandLine() {
        commandLine = new CommandLine(Commands.orvik(this, Commands.report(reportCommand)));
        return commandLine;
    }

    private void readOptions() {
        size = Commands.value(commandLine, "--size");
        frames = Commands.value(commandLine, "--frames");
        window = Commands.given(commandLine, "--window");
        wayland = Commands.given(commandLine, "--wayland");
        fullscreen = Commands.given(commandLine, "--fullscreen");
        fps = Commands.value(commandLine, "--fps");
        out = Commands.value(commandLine, "--out");
        pngEvery = Commands.value(commandLine, "--png-every");
        List<Integer> png = Commands.value(commandLine, "--png");
        pngFrames = png != null ? png : List.of();
        verify = Commands.given(commandLine, "--verify");
        expectRenderer = Commands.value(commandLine, "--expect-renderer");
        report = Commands.value(commandLine, "--report");
        html = Commands.value(commandLine, "--html");
        junit = Commands.value(commandLine, "--junit");
        lifecycle = Commands.value(commandLine, "--lifecycle");
        quiet = Commands.given(commandLine, "--quiet");
        gl = Commands.value(commandLine, "--gl");
    }

    @Override
    public Integer call() {
        readOptions();
        if ("list".equals(gl)) return stackRuns().list();
        GlStack stack = gl == null || gl.equals("all") ? null : GlStacks.named(gl).orElseThrow(() -> usage("--gl "
                + gl + " is not a stack here; one of " + String.join(", ", GlStacks.names()) + ", list, all"));
        RunOptions options = options(stack);
        if (stack != null) {
            String why = StackRuns.unavailable(stack);
            if (why != null) {
                stderr.println("orvik: --gl " + stack.name() + ": not available: " + why);
                return ExitCode.SETUP;
            }
            if (wayland && stack.noWayland() != null) {
                stderr.println("orvik: --gl " + stack.name() + " --wayland: not possible: " + stack.noWayland());
                return ExitCode.SETUP;
            }
        }
        if (gl == null) return run(options);
        if (stack == null || !StackRuns.selected(stack)) return onStacks(stack);
        return onThisStack(stack, options);
    }

    // bin/orvik names itself in orvik.host, so that --gl can run it again.
    private StackRuns stackRuns() {
        String host = System.getProperty("orvik.host");
        return new StackRuns(host == null ? List.of() : List.of(host), stdout, stderr);
    }

    // This process cannot change its own environment: the run again, in another, with the stack's.
    private int onStacks(GlStack stack) {
        if (System.getProperty("orvik.host") == null) {
            stderr.println("orvik: --gl runs the host again with the stack's environment: start it with bin/orvik");
            return ExitCode.SETUP;
        }
        List<String> args = command.subList(1, command.size());
        try {
            return stack == null ? stackRuns().runAll(args) : stackRuns().runOn(stack, args);
        } catch (IOException e) {
            stderr.println("orvik: --gl: cannot run the host again: " + e.getMessage());
            return ExitCode.SETUP;
        }
    }

    // virgl's client aborts the process when no server answers: there is one before EGL starts.
    private int onThisStack(GlStack stack, RunOptions options) {
        if (!stack.hasServer() || VtestServer.served()) return run(options);
        try (VtestServer server = VtestServer.start(stack)) {
            stderr.println("orvik: --gl " + stack.name() + ": vtest server pid " + server.pid() + " serves "
                    + VtestServer.SOCKET + " for this run");
            return run(options);
        } catch (IOException e) {
            stderr.println("orvik: --gl " + stack.name() + ": no vtest server serves " + VtestServer.SOCKET
                    + ", and none could be started: " + e.getMessage());
            return ExitCode.SETUP;
        }
    }

    private int run(RunOptions options) {
        Signals.install();
        // AWT for the window only: headless, image encoding must never look for a display.
        System.setProperty("java.awt.headless", Boolean.toString(!window));
        int exit = window ? new WindowRun(options, printer).run()
                : wayland ? new RenderRun(options, printer, size -> WaylandTarget.open(size, fullscreen,
                        options.fps() > 0 ? 0 : 1)).run()
                : new RenderRun(options, printer, PbufferTarget::open).run();
        if (html == null && junit == null) return exit;
        try {
            return pages(options.report(), exit);
        } finally {
            if (report == null) deleteQuietly(options.report());
        }
    }

    // The page and the XML are made of the report the run wrote, as orvik report makes them later.
    // A run refused or not set up has written no report to make them of.
    private int pages(Path runReport, int exit) {
        if (exit == ExitCode.USAGE || exit == ExitCode.SETUP || exit == ExitCode.OUTPUT) return exit;
        try {
            List<RunReport> runs = ReportFiles.read(List.of(runReport));
            ReportFiles.writePages(runs, html, junit, written -> printer.result("orvik: " + written));
            return exit;
        } catch (IOException e) {
            printer.error("orvik: cannot write " + ReportFiles.describe(e));
            return ExitCode.OUTPUT;
        } catch (WriteFailedException e) {
            printer.error("orvik: " + e.getMessage());
            return ExitCode.OUTPUT;
        } catch (NotAReportException e) {
            // The run failed writing its report, and has said so.
            printer.error("orvik: no --html or --junit: " + e.getMessage());
            return exit == ExitCode.OK ? ExitCode.OUTPUT : exit;
        }
    }

    private static void deleteQuietly(Path file) {
        try {
            Files.deleteIfExists(file);
        } catch (IOException e) {
            // a temporary file in the page's folder: nothing to act on
        }
    }

    private RunOptions options(GlStack stack) {
        if (frames != null && frames < 1) throw usage("--frames must be at least 1, not " + frames);
        if (window && wayland) throw usage("--window and --wayland each open a window: give one");
        if (fullscreen && !window && !wayland) throw usage("--fullscreen needs --window or --wayland");
        LifecycleScript script = lifecycleScript();
        // 0: until the window is closed; a named lifecycle brings its own length.
        int frameCount = frames != null ? frames : script != null && script.frames() > 0 ? script.frames()
                : window || wayland ? 0 : 202;
        if (pngEvery != null && pngEvery < 1) throw usage("--png-every must be at least 1, not " + pngEvery);
        if (fps != null && fps < 1) throw usage("--fps must be at least 1, not " + fps);
        for (int frame : pngFrames) {
            if (frame < 1 || frameCount > 0 && frame > frameCount) {
                throw usage("--png " + frame + " is not one of the frames 1 to " + (frameCount > 0 ? frameCount : "the last"));
            }
        }
        List<Size> sizes = List.of(size);
        if (script != null) {
            try {
                sizes = script.check(frameCount, size);
            } catch (LifecycleScript.BadScript e) {
                throw usage("--lifecycle: " + e.getMessage());
            }
        }
        if (verify) {
            for (Size s : sizes) {
                try {
                    Probe.forFrame(s.width(), s.height());
                } catch (IllegalArgumentException e) {
                    throw usage("--verify: " + e.getMessage() + (s.equals(size) ? "" : " (a size --lifecycle asks for)"));
                }
            }
        }
        // --html and --junit are made of a report: without --report, one beside them for the run's length.
        Path runReport = report;
        if (runReport == null && (html != null || junit != null)) {
            Path beside = (html != null ? html : junit).toAbsolutePath();
            runReport = beside.resolveSibling("." + beside.getFileName() + "." + ProcessHandle.current().pid() + ".jsonl");
        }
        RunOptions options = new RunOptions(size, frameCount, out, pngEvery == null ? 0 : pngEvery,
                new TreeSet<>(pngFrames), verify, expectRenderer, runReport, quiet, fps == null ? 0 : fps, command,
                script, stack, report != null, fullscreen);
        checkOutputs(options);
        return options;
    }

    private LifecycleScript lifecycleScript() {
        if (lifecycle == null) return null;
        try {
            return LifecycleScript.parse(lifecycle, size);
        } catch (LifecycleScript.BadScript e) {
            throw usage("--lifecycle: " + e.getMessage());
        }
    }

    // Both before either is made: a run refused for one leaves nothing behind.
    // --verify writes a rejected frame's images into --out.
    private void checkOutputs(RunOptions options) {
        String problem = verify || options.wantsAnyPng() ? OutputPaths.folderProblem(out) : null;
        if (problem != null) throw usage("--out " + out + ": " + problem);
        problem = report != null ? OutputPaths.fileProblem(report) : null;
        if (problem != null) throw usage("--report " + report + ": " + problem);
        problem = html != null ? OutputPaths.fileProblem(html) : null;
        if (problem != null) throw usage("--html " + html + ": " + problem);
        problem = junit != null ? OutputPaths.fileProblem(junit) : null;
        if (problem != null) throw usage("--junit " + junit + ": " + problem);
    }

    private ParameterException usage(String message) {
        return new ParameterException(commandLine, message);
    }
}
