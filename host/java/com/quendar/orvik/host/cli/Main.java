package com.quendar.orvik.host.cli;

import com.quendar.orvik.host.lifecycle.LifecycleScript;
import com.quendar.orvik.host.oracle.Probe;
import com.quendar.orvik.host.report.NotAReportException;
import com.quendar.orvik.host.report.ReportFiles;
import com.quendar.orvik.host.output.WriteFailedException;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.run.PbufferTarget;
import com.quendar.orvik.host.run.Printer;
import com.quendar.orvik.host.run.RenderRun;
import com.quendar.orvik.host.run.Signals;
import com.quendar.orvik.host.run.WindowRun;
import com.quendar.orvik.host.stack.GlStack;
import com.quendar.orvik.host.stack.GlStacks;
import com.quendar.orvik.host.stack.StackRuns;
import com.quendar.orvik.host.stack.VtestServer;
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
import picocli.CommandLine.Command;
import picocli.CommandLine.IVersionProvider;
import picocli.CommandLine.Option;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine;

/** The command line: parses the options, runs the renderer headless or in a window and exits with the verdict. */
@Command(name = "orvik", sortOptions = false, usageHelpAutoWidth = true, subcommands = ReportCommand.class,
        versionProvider = Main.Version.class,
        description = {"Runs liborvikjni.so in this JVM the way the platform does: an EGL context current on one"
                + " thread, init(width, height) once (again when a window's new size has settled), then step() once"
                + " per frame. Prints the platform log as it arrives and progress on stderr, and a summary with the"
                + " verdict on stdout. Headless unless --window.", ""},
        footerHeading = "%nExit status:%n",
        footer = {"  0    all good",
            "  1    a frame failed --verify, the log received GL errors or an error record",
            "       (a shader that does not compile, a program that does not link),",
            "       --expect-renderer failed, or --lifecycle left more than one program in",
            "       a context",
            "  2    usage error, a --size this GL cannot draw, or an --out or --report that",
            "       cannot be made",
            "  3    EGL or GL could not be set up, or a library could not be loaded",
            "  4    an output could not be written: a PNG, the report, the standard output,",
            "       --html or --junit (the message names it and the system's reason)",
            "  5    --window: the window was destroyed by another client, or the X server",
            "       went away",
            "  130  SIGINT (Ctrl+C) stopped the run after its frame; 143 SIGTERM did",
            "",
            "Environment:",
            "  ORVIK_BUILD_DIR      the build ./orvik runs (default: build/default beside it)",
            "  ORVIK_JAVA_OPTIONS   JVM options, after the launcher's own (-Xcheck:jni,",
            "                       -Xmx64m; a -Djava.library.path here is the one used)",
            "  DISPLAY              the X display --window opens its window on",
            "  TERM                 dumb: no progress line redrawn in place on a terminal",
            "  GALLIUM_DRIVER       Mesa's driver: llvmpipe (its default here) or softpipe",
            "  LIBGL_ALWAYS_SOFTWARE, LIBGL_DRIVERS_PATH, __EGL_VENDOR_LIBRARY_FILENAMES",
            "                       which GL and EGL driver Mesa and glvnd load",
            "  MESA_SHADER_CACHE_DISABLE=true, MESA_SHADER_DUMP_PATH, MESA_SHADER_READ_PATH,",
            "  MESA_DEBUG, EGL_LOG_LEVEL",
            "                       Mesa's shader cache, shaders written out or replaced,",
            "                       and its diagnostics; the host passes every variable on",
            "                       to the GL unchanged"})
public final class Main implements Callable<Integer> {
    private final Printer printer;
    // For --gl's runs and table; the run's own results go through the printer.
    private final PrintStream stdout;
    private final PrintStream stderr;
    private List<String> command;

    /** The parser this command belongs to, for usage errors found after parsing. */
    private CommandLine commandLine;

    @Option(names = {"-h", "--help"}, usageHelp = true, description = "Show this help and exit.")
    boolean help;

    @Option(names = {"-V", "--version"}, versionHelp = true, description = "Print the version and exit.")
    boolean version;

    @Option(names = "--size", paramLabel = "WxH", defaultValue = "480x800", converter = Size.Converter.class,
            description = "Surface size in pixels (default: ${DEFAULT-VALUE}).")
    Size size;

    @Option(names = "--frames", paramLabel = "N",
            description = "Frames to render (default: 202, two full grey cycles; with --window, until it is closed).")
    Integer frames;

    @Option(names = "--window", description = "Show the frames in a window on the X display DISPLAY names; the"
            + " window can be resized, and closing it ends the run.")
    boolean window;

    @Option(names = "--fps", paramLabel = "N", description = "At most N frames a second (default: as fast as the"
            + " surface takes them; a window's, one per refresh of the display).")
    Integer fps;

    @Option(names = "--out", paramLabel = "DIR", defaultValue = "out",
            description = "Folder for PNGs, and for the images of a frame --verify rejects (default: ${DEFAULT-VALUE}).")
    Path out;

    @Option(names = "--png-every", paramLabel = "K", description = "Write every K-th frame as DIR/frame-NNNN.png.")
    Integer pngEvery;

    @Option(names = "--png", paramLabel = "N", split = ",",
            description = "Write the frames listed as PNGs, e.g. 1,50,101 (frames count from 1).")
    List<Integer> pngFrames = List.of();

    @Option(names = "--verify", description = "Check every frame against the expected grey and triangle; on a"
            + " mismatch write observed, expected and difference PNGs and exit 1.")
    boolean verify;

    @Option(names = "--expect-renderer", paramLabel = "TEXT",
            description = "Exit 1 before the first frame unless GL_RENDERER contains TEXT (e.g. llvmpipe).")
    String expectRenderer;

    @Option(names = "--report", paramLabel = "FILE", description = "Write a JSON-lines report: GL strings, EGL"
            + " config, every log record and GL error, each frame's time and verdict, the summary.")
    Path report;

    @Option(names = "--html", paramLabel = "FILE", description = "Write a self-contained HTML page of the run:"
            + " verdict, GL strings, frame-time plots, platform log, the PNGs (orvik report makes one later).")
    Path html;

    @Option(names = "--junit", paramLabel = "FILE", description = "Write JUnit XML of the run for CI: a test suite"
            + " with set-up, renderer guard, frames verified (a case per rejected frame) and GL errors.")
    Path junit;

    @Option(names = "--lifecycle", paramLabel = "SCRIPT", description = {"Play the platform's lifecycle: events"
            + " before the frames they name, e.g. 50:rotate,100:pause,120:resume,150:resize=320x240,170:surface."
            + " rotate swaps the surface's width and height, resize=WxH gives it that size, surface makes it anew,"
            + " pause destroys the context and surface (no frame is drawn until resume), resume makes new ones;"
            + " each but pause is followed by init. Named: standard (each event twice, 202 frames), soak:N (N"
            + " pause/resume cycles, a frame between), storm:N (N resizes, one a frame). After each event the"
            + " programs and shaders alive and the resident memory go into the summary and the report."})
    String lifecycle;

    @Option(names = "--quiet", description = "No log lines but error records, and no progress; failures and the"
            + " summary only.")
    boolean quiet;

    @Option(names = "--gl", paramLabel = "NAME", description = "Run on the GL stack NAME: llvmpipe, softpipe, zink,"
            + " virgl (with a vtest server of its own when none serves /tmp/.virgl_test), swiftshader; list: which"
            + " are here; all: the run on each in turn, then a table comparing them. Each runs in a process of its"
            + " own. Without --gl, the GL the environment selects.")
    String gl;

    /** The version in the jar's manifest, which the build writes from the project's. */
    static final class Version implements IVersionProvider {
        @Override
        public String[] getVersion() {
            String version = Main.class.getPackage().getImplementationVersion();
            return new String[] {"orvik " + (version != null ? version : "(no version: not run from its jar)")};
        }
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
        CommandLine commandLine = new CommandLine(main);
        main.commandLine = commandLine;
        commandLine.setOut(new PrintWriter(out, true));
        commandLine.setErr(new PrintWriter(err, true));
        ReportCommand report = commandLine.getSubcommands().get("report").getCommand();
        report.printTo(commandLine.getOut(), commandLine.getErr());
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

    // For picocli's completion script generator, which reads the options only.
    @SuppressWarnings("unused")
    private Main() {
        this(null, null, null);
    }

    @Override
    public Integer call() {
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
            if (html != null) {
                ReportFiles.writeHtml(runs, html);
                printer.result("orvik: page in " + html.toAbsolutePath().normalize());
            }
            if (junit != null) {
                ReportFiles.writeJunit(runs, junit);
                printer.result("orvik: JUnit XML in " + junit.toAbsolutePath().normalize());
            }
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
        LifecycleScript script = lifecycleScript();
        // 0: until the window is closed; a named lifecycle brings its own length.
        int frameCount = frames != null ? frames : script != null && script.frames() > 0 ? script.frames()
                : window ? 0 : 202;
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
                script, stack, report != null);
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
