package com.quendar.orvik.host.cli;

import com.quendar.orvik.host.console.Printer;
import com.quendar.orvik.host.surface.PbufferTarget;
import com.quendar.orvik.host.surface.WaylandTarget;
import com.quendar.orvik.host.process.ParentLink;
import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.natives.DisplayAhead;
import com.quendar.orvik.host.natives.StandardOutput;
import com.quendar.orvik.host.output.OutputPaths;
import com.quendar.orvik.host.report.RunPages;
import com.quendar.orvik.host.run.Apitrace;
import com.quendar.orvik.host.run.ConfigListing;
import com.quendar.orvik.host.run.FrameSource;
import com.quendar.orvik.host.run.RenderRun;
import com.quendar.orvik.host.run.ReplayFrames;
import com.quendar.orvik.host.run.TracedRun;
import com.quendar.orvik.host.run.Watchdog;
import com.quendar.orvik.host.run.WindowRun;
import com.quendar.orvik.host.stack.GlStacks;
import com.quendar.orvik.host.stack.Hints;
import com.quendar.orvik.host.stack.StackRuns;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.RunOption;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.TraceMarker;
import com.quendar.orvik.host.values.Words;
import java.io.FileDescriptor;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.io.OutputStream;
import java.io.PrintStream;
import java.io.PrintWriter;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.function.Function;
import picocli.CommandLine;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.ParameterException;

/**
 * The command line: parses the options and wires the run they ask for,
 * headless, in an X11 window or on a Wayland compositor; exits with its status.
 */
public final class Main implements Callable<Integer> {
    private static final long EXIT_WAIT_MILLIS = 5000;

    private final Printer printer;
    // For --gl's runs and table; the run's own results go through the printer.
    private final PrintStream stdout;
    private final PrintStream stderr;
    private List<String> command;
    private final ReportCommand reportCommand = new ReportCommand();
    // Run from a build of the source tree (its launcher says so), not from an install.
    private final boolean sourceTree = Boolean.getBoolean("orvik.sourceTree");

    /** The parser this command belongs to, for usage errors found after parsing. */
    private CommandLine commandLine;

    /** The version in the jar's manifest, which the build writes from the project's. */
    static String[] version() {
        String version = Main.class.getPackage().getImplementationVersion();
        return new String[] {"orvik " + (version != null ? version : "(no version: not run from its jar)")};
    }

    // stdout as the file it is, so that a failed write says why; the
    // launcher says whether stderr is a terminal, which Java cannot tell.
    public static void main(String[] args) {
        if (Commands.drawHeadlessHere(args)) DisplayAhead.start();
        // What a run needs later and has no effect outside the JVM is made on
        // threads of their own meanwhile, on other cores: the stacks table and
        // the signal handlers' proxy; the JVM's machinery for lambdas, which the
        // first one met sets up (neither thread is one), and picocli's own
        // start (its converters, its colours).
        ahead("orvik-ahead", new Runnable() {
            @Override
            public void run() {
                GlStacks.readAhead();
                Signals.prepare();
            }
        });
        ahead("orvik-picocli", new Runnable() {
            @Override
            public void run() {
                Runnable first = () -> { };
                first.run();
                new CommandLine(CommandSpec.create());
            }
        });
        boolean terminal = Boolean.getBoolean("orvik.stderrIsTerminal") && !"dumb".equals(System.getenv("TERM"));
        int status = execute(args, new FileOutputStream(FileDescriptor.out), System.err, terminal);
        // A GL that has not finished starting, in a run that ended before its
        // display (a usage error), could crash in the exit's handlers.
        if (!DisplayAhead.await(EXIT_WAIT_MILLIS)) {
            System.out.flush();
            System.err.flush();
            Runtime.getRuntime().halt(status);
        }
        System.exit(status);
    }

    private static void ahead(String name, Runnable work) {
        Thread thread = new Thread(name) {
            @Override
            public void run() {
                try {
                    work.run();
                } catch (Throwable e) {
                    // Met again, and told, where the run uses what failed here.
                }
            }
        };
        thread.setDaemon(true);
        thread.start();
    }

    /** terminal: stderr is a terminal that takes escape codes. */
    static int execute(String[] args, OutputStream out, PrintStream err, boolean terminal) {
        Main main = new Main(new Printer(out, err, terminal), new PrintStream(out, true), err);
        main.command = new ArrayList<>(List.of("orvik"));
        main.command.addAll(List.of(args));
        CommandLine commandLine = main.commandLine();
        commandLine.setOut(new PrintWriter(out, true));
        commandLine.setErr(new PrintWriter(err, true));
        main.reportCommand.runsUnder(commandLine.getSubcommands().get(Commands.REPORT_COMMAND), out);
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
        commandLine = new CommandLine(Commands.orvik(this, Commands.report(reportCommand), Commands.replay(this::replay),
                sourceTree));
        return commandLine;
    }

    @Override
    public Integer call() {
        return call(Commands.asked(commandLine), RunOptions.Asked::arguments, null);
    }

    // bin/orvik names itself in orvik.host, so that --gl and --trace can run it again.
    private static List<String> hostCommand() {
        String host = System.getProperty("orvik.host");
        return host == null ? List.of() : List.of(host);
    }

    // orvik replay TRACE: the trace's frames checked as a run's, on the stacks --gl names as a run would be.
    private int replay() {
        CommandLine line = commandLine.getSubcommands().get(Commands.REPLAY_COMMAND);
        Path trace = Commands.positional(line);
        RunOptions.Asked asked = Commands.asked(line);
        if (RunOption.GL_LIST.equals(asked.gl())) return call(asked, null, trace);
        String missing = Apitrace.missing();
        if (missing != null) {
            stderr.println("orvik: replay needs " + Apitrace.PACKAGE + ": " + missing + " ("
                    + new Hints(sourceTree).install(List.of(Apitrace.PACKAGE)) + ")");
            return ExitCode.SETUP;
        }
        Apitrace.Recorded recorded;
        try {
            recorded = Apitrace.inspect(trace);
        } catch (Apitrace.NotATrace e) {
            stderr.println("orvik: replay " + trace + ": " + e.getMessage());
            return ExitCode.USAGE;
        } catch (IOException e) {
            stderr.println("orvik: replay " + trace + ": cannot read it: " + e.getMessage());
            return ExitCode.USAGE;
        }
        if (asked.size() != null && !asked.size().equals(recorded.size())) {
            stderr.println("orvik: replay --size " + asked.size() + ": the trace was recorded at " + recorded.size());
            return ExitCode.USAGE;
        }
        if (asked.frames() != null && asked.frames() > recorded.frames()) {
            stderr.println("orvik: replay --frames " + asked.frames() + ": the trace holds "
                    + Words.count(recorded.frames(), "frame"));
            return ExitCode.USAGE;
        }
        if (recorded.frames() == 0) {
            stderr.println("orvik: replay " + trace + ": the trace holds no frame");
            return ExitCode.USAGE;
        }
        asked = asked.with(RunOption.SIZE, recorded.size()).with(RunOption.FRAMES,
                asked.frames() != null ? asked.frames() : recorded.frames());
        List<String> replaying = List.of(Commands.REPLAY_COMMAND, trace.toString());
        return call(asked, a -> {
            List<String> args = new ArrayList<>(replaying);
            args.addAll(a.arguments());
            return args;
        }, trace);
    }

    // A run, or with trace a replay of it: on this GL, or on the stacks --gl names.
    private int call(RunOptions.Asked asked, Function<RunOptions.Asked, List<String>> arguments,
            Path trace) {
        StackRuns stacks = new StackRuns(hostCommand(), arguments, new Hints(sourceTree), stdout, stderr);
        if (RunOption.GL_LIST.equals(asked.gl())) return stacks.list();
        RunOptions options;
        try {
            options = options(asked, stack(asked.gl()));
        } catch (RunOptions.Refused e) {
            // A page that cannot be written is an output's failure, as it would be after the run.
            stderr.println("orvik: " + e.getMessage());
            return e.exitCode();
        }
        Signals.install();
        if (RunOption.CONFIG_LIST.equals(asked.config())) {
            return stacks.route(options, () -> ConfigListing.print(options.surface(), printer));
        }
        return stacks.route(options, () -> runReadyForACrash(options, trace));
    }

    // A GL that crashes takes the JVM with it. HotSpot writes its banner to
    // fd 1, which therefore goes to stderr; its report goes into --out, as
    // the launcher tells it.
    private int runReadyForACrash(RunOptions options, Path trace) {
        ParentLink.followIfStarted(System.in);
        // The recorded run is the one that draws, and is given this one's stdout as it is.
        if (trace == null && options.trace() != null && !TraceMarker.recording()) {
            return TracedRun.record(options.trace(), hostCommand(), command.subList(1, command.size()), printer,
                    new Hints(sourceTree).install(List.of(Apitrace.PACKAGE)));
        }
        try {
            StandardOutput.keepOffNativeWrites();
        } catch (UnsatisfiedLinkError e) {
            // liborvikhost.so cannot be loaded: the run names why, and ends before any GL.
        }
        if (trace != null) return run(options, new ReplayFrames(trace, options.quiet()));
        return run(options, FrameSource.LIBRARY);
    }

    private GlStack stack(String gl) {
        if (gl == null || gl.equals(RunOption.GL_ALL) || gl.equals(RunOption.GL_AVAILABLE)) return null;
        return GlStacks.named(gl).orElseThrow(() -> usage("--gl " + gl + " is not a stack here; one of "
                + String.join(", ", GlStacks.names()) + ", " + RunOption.GL_LIST + ", " + RunOption.GL_AVAILABLE
                + ", " + RunOption.GL_ALL));
    }

    private RunOptions options(RunOptions.Asked asked, GlStack stack) {
        RunOptions options;
        try {
            options = RunOptions.of(asked, stack, command, ProcessHandle.current().pid(), expectations(asked));
            OutputPaths.check(options);
        } catch (RunOptions.Refused e) {
            if (e.exitCode() == ExitCode.USAGE) throw usage(e.getMessage());
            throw e;
        }
        return options;
    }

    private int run(RunOptions options, FrameSource source) {
        Watchdog watchdog = new Watchdog(options.timeout(), printer,
                exit -> RunPages.write(options, exit, GlStacks::nameOfRenderer, printer::result, printer::error));
        // AWT for the window only: headless, image encoding must never look for a display.
        boolean window = options.surface() == RunOptions.Surface.X11_WINDOW;
        System.setProperty("java.awt.headless", Boolean.toString(!window));
        int exit = window ? new WindowRun(options, printer, GlStacks::ofRenderer, watchdog).run()
                : options.surface() == RunOptions.Surface.WAYLAND ? new RenderRun(options, printer,
                        size -> WaylandTarget.open(size, options.fullscreen(), options.fps() > 0 ? 0 : 1,
                                options.config()),
                        GlStacks::ofRenderer, watchdog).run()
                : new RenderRun(options, printer, size -> PbufferTarget.open(size, options.config()),
                        GlStacks::ofRenderer, watchdog, source).run();
        return RunPages.write(options, exit, GlStacks::nameOfRenderer, printer::result, printer::error);
    }

    // A malformed line is a usage error; a line that names no stack here is a warning.
    private Expectations expectations(RunOptions.Asked asked) {
        if (asked.expect() == null) return Expectations.NONE;
        List<String> lines;
        try {
            lines = Files.readAllLines(asked.expect());
        } catch (IOException e) {
            throw usage("--expect " + asked.expect() + ": cannot read it: " + (e instanceof FileSystemException f
                    && f.getReason() != null ? f.getReason() : e.getClass().getSimpleName()));
        }
        Expectations expectations;
        try {
            expectations = Expectations.parse(asked.expect().toString(), lines);
        } catch (Expectations.Malformed e) {
            throw usage(e.getMessage());
        }
        // A child run reads the same file: the parent has warned.
        if (System.getenv(ParentLink.VARIABLE) == null) {
            for (Expectations.Line line : expectations.naming(GlStacks.names())) {
                stderr.println("orvik: --expect " + asked.expect() + ": line " + line.number() + " names " + line.stack()
                        + ", which is no stack here (" + String.join(", ", GlStacks.names()) + ")");
            }
        }
        return expectations;
    }

    private ParameterException usage(String message) {
        return new ParameterException(commandLine, message);
    }
}
