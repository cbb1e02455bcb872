package com.quendar.orvik.host.cli;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.Callable;
import java.util.stream.Collectors;
import com.quendar.orvik.host.natives.NativeWayland;
import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.report.Baseline;
import com.quendar.orvik.host.stack.GlStacks;
import com.quendar.orvik.host.values.Decimals;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.Size;
import picocli.CommandLine;
import picocli.CommandLine.ParameterException;
import picocli.CommandLine.TypeConversionException;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Model.OptionSpec;
import picocli.CommandLine.Model.PositionalParamSpec;
import picocli.CommandLine.Model.UsageMessageSpec;

/**
 * The options of orvik and of orvik report, built by code. picocli would read
 * the same from annotations, by reflection on every start: about 50 ms before
 * the first frame. Options are listed in --help in the order given here.
 */
final class Commands {
    private Commands() {}

    static final String SIZE = "--size";
    static final String FRAMES = "--frames";
    static final String WINDOW = "--window";
    static final String WAYLAND = "--wayland";
    static final String FULLSCREEN = "--fullscreen";
    static final String FPS = "--fps";
    static final String OUT = "--out";
    /** --out's default; the build reads it from here into the launcher, which puts a crash's report there. */
    static final String DEFAULT_OUT = "out";
    static final String PNG_EVERY = "--png-every";
    static final String PNG = "--png";
    static final String VERIFY = "--verify";
    static final String NO_VERIFY = "--no-verify";
    static final String FULL_CHECK = "--full-check";
    static final String READS = "--reads";
    static final String EXPECT_RENDERER = "--expect-renderer";
    static final String REPORT = "--report";
    static final String HTML = "--html";
    static final String JUNIT = "--junit";
    static final String LIFECYCLE = "--lifecycle";
    static final String QUIET = "--quiet";
    static final String GL = "--gl";
    static final String TIMEOUT = "--timeout";
    static final String EXPECT = "--expect";
    static final String RETRY = "--retry";

    /** --gl's words beside the stacks' names. */
    static final String GL_LIST = "list";
    static final String GL_ALL = "all";
    static final String GL_AVAILABLE = "available";
    static final String REPORT_COMMAND = "report";
    private static final String HELP = "--help";
    private static final String VERSION = "--version";

    // The options after which this process draws nothing itself, or not headless.
    private static final List<String> NOT_HEADLESS_HERE = List.of(GL, RETRY, WINDOW, FULLSCREEN, WAYLAND, HELP, "-h",
            VERSION, "-V");

    /**
     * Whether these arguments, before they are parsed, ask for a headless run
     * in this process. A guess that errs towards no: arguments that are a usage
     * error may get a yes.
     */
    static boolean drawHeadlessHere(String[] args) {
        if (args.length > 0 && args[0].equals(REPORT_COMMAND)) return false;
        for (String arg : args) {
            int equals = arg.indexOf('=');
            if (NOT_HEADLESS_HERE.contains(equals > 0 ? arg.substring(0, equals) : arg)) return false;
        }
        return true;
    }

    /**
     * orvik, which calls run once its options are parsed; report is its
     * subcommand. sourceTree: run from a build of the source tree, whose own
     * variables the help then names.
     */
    static CommandSpec orvik(Callable<Integer> run, CommandSpec report, boolean sourceTree) {
        CommandSpec command = CommandSpec.wrapWithoutInspection(run).name("orvik").versionProvider(Main::version);
        List<String[]> status = List.of(
                entry("0", "all good"),
                entry("1", "a frame failed verification, the log received GL errors or an error record (a shader"
                        + " that does not compile, a program that does not link), --expect-renderer failed, or"
                        + " --lifecycle left more than one program in a context"),
                entry("2", "usage error, a --size or a --lifecycle size this GL cannot draw, or an --out or --report"
                        + " that cannot be made"),
                entry("3", "the Java VM could not start (ORVIK_JAVA_OPTIONS, ulimit -v), EGL or GL could not be set"
                        + " up, a library could not be loaded, or a stack --gl names (or one of --gl all) is not"
                        + " installed, or cannot draw to a compositor (--wayland)"),
                entry("4", "an output could not be written: a PNG, the report, the standard output, --html or"
                        + " --junit (the message names it and the system's reason)"),
                entry("5", "--window or --wayland: the window was destroyed by another client, the X server or the"
                        + " compositor went away, or the compositor sent no frame callback for "
                        + NativeWayland.TIMEOUT_MILLIS / 1000 + " s (an output idle or off)"),
                entry("6", "--gl: the run died without its verdict: its vtest server went away, the driver aborted"
                        + " or crashed in a frame, or it was killed (the report ends with verdict crash, naming the"
                        + " signal; a run without --gl ends as the signal does, 134 for an abort)"),
                entry("7", "the run timed out: a call into EGL, the renderer or the GL did not return within"
                        + " --timeout (the report ends with verdict timeout)"),
                entry("130", "SIGINT (Ctrl+C) stopped the run after its frame (or after "
                        + Signals.GRACE_SECONDS + " s, if the frame hangs); 143 SIGTERM did, 129 SIGHUP"));
        List<String[]> environment = new ArrayList<>();
        if (sourceTree) environment.add(entry("ORVIK_BUILD_DIR", "the build ./orvik runs (default: build/default"
                + " beside it)"));
        environment.addAll(List.of(
                entry("ORVIK_JAVA_OPTIONS", "JVM options, after the launcher's own (-Xcheck:jni, -Xmx64m; a"
                        + " -Djava.library.path here is the one used)"),
                entry("DISPLAY", "the X display --window opens its window on"),
                entry("WAYLAND_DISPLAY, XDG_RUNTIME_DIR", "the compositor --wayland opens its window on (default:"
                        + " wayland-0) and the folder its socket is in"),
                entry("LANG, LC_ALL, LC_CTYPE", "the character set of file names; with none of them set, or C,"
                        + " the host gets C.UTF-8 in their place, so that names outside ASCII work"),
                entry("TERM", "dumb: no progress line redrawn in place on a terminal"),
                entry("GALLIUM_DRIVER", "Mesa's driver: llvmpipe (its default here) or softpipe"),
                entry("LIBGL_ALWAYS_SOFTWARE, LIBGL_DRIVERS_PATH, __EGL_VENDOR_LIBRARY_FILENAMES", "which GL and"
                        + " EGL driver Mesa and glvnd load"),
                entry("MESA_SHADER_CACHE_DISABLE=true, MESA_SHADER_DUMP_PATH, MESA_SHADER_READ_PATH", "Mesa's"
                        + " shader cache, and shaders written out or replaced"),
                entry("MESA_DEBUG, EGL_LOG_LEVEL", "Mesa's and EGL's diagnostics")));
        command.usageMessage().sortOptions(false).autoWidth(true)
                .description("Runs liborvikjni.so in this JVM the way the platform does: an EGL context current on one"
                        + " thread, init(width, height) once (again when a window's new size has settled), then"
                        + " step() once per frame, each frame checked against the expected picture. Prints the"
                        + " platform log as it arrives and progress on stderr, and a summary with the verdict on"
                        + " stdout. Headless unless --window or --wayland.", "")
                .footerHeading("%nExit status:%n");
        // Laid out when help is shown: the help's width is the terminal's,
        // which picocli is slow to ask for, and a run needs none of it.
        command.usageMessage().sectionMap().put(UsageMessageSpec.SECTION_KEY_FOOTER, help -> {
            int width = command.usageMessage().width();
            List<String> footer = new ArrayList<>(table(status, 7, width));
            footer.addAll(List.of("", "Environment (the host passes every variable on to the GL unchanged):"));
            footer.addAll(table(environment, 23, width));
            command.usageMessage().footer(footer.toArray(String[]::new));
            return help.footer();
        });
        command.addOption(flag("-h", HELP).usageHelp(true).description("Show this help and exit.").build());
        command.addOption(flag("-V", VERSION).versionHelp(true).description("Print the version and exit.").build());
        command.addOption(valued(SIZE, "WxH", Size.class).converters(Commands::size).defaultValue("480x800")
                .description("Surface size in pixels (default: ${DEFAULT-VALUE}).").build());
        command.addOption(valued(FRAMES, "N", Integer.class).description("Frames to render (default: "
                + RunOptions.DEFAULT_FRAMES + ", two full grey cycles; with --window or --wayland, until it is closed).")
                .build());
        command.addOption(flag(WINDOW).description("Show the frames in a window on the X display DISPLAY names; the"
                + " window can be resized, and closing it ends the run.").build());
        command.addOption(flag(WAYLAND).description("Show the frames in an xdg-shell window on the Wayland"
                + " compositor WAYLAND_DISPLAY names; the compositor may resize it, and closing it ends the run.")
                .build());
        command.addOption(flag(FULLSCREEN).description("With --window or --wayland: ask for the whole screen;"
                + " init is called with the size it gives.").build());
        command.addOption(valued(FPS, "N", Integer.class).description("At most N frames a second (default: as fast"
                + " as the surface takes them; a window's, one per refresh of the display, on Wayland one per frame"
                + " callback).").build());
        command.addOption(valued(OUT, "DIR", Path.class).defaultValue(DEFAULT_OUT).description("Folder for PNGs, and for"
                + " the images of a frame verification rejects (default: ${DEFAULT-VALUE}).").build());
        command.addOption(valued(PNG_EVERY, "K", Integer.class)
                .description("Write every K-th frame as DIR/frame-NNNN.png.").build());
        command.addOption(valued(PNG, "N", List.class).auxiliaryTypes(Integer.class).splitRegex(",")
                .description("Write the frames listed as PNGs, e.g. 1,50,101 (frames count from 1).").build());
        command.addOption(flag(NO_VERIFY).description("Draw the frames without checking them; the verdict is then"
                + " unchecked.").build());
        command.addOption(flag(VERIFY).description("Check the frames against the expected grey and triangle, pixel"
                + " for pixel, before each is presented (the default): every pixel is read within each "
                + ReadPlan.FRAMES + " frames, and every pixel read is checked; on a wrong pixel write observed,"
                + " expected and difference PNGs and exit 1.").build());
        command.addOption(valued(FULL_CHECK, "K", Integer.class).description("With --verify: read every K-th frame"
                + " whole and check it so, for faults that last a frame (frames written as PNGs are checked whole"
                + " too).").build());
        command.addOption(valued(READS, "PLAN", String.class).completionCandidates(ReadPlan.wordList())
                .description("How --verify reads the frames back: " + ReadPlan.BANDS.word() + ", "
                + ReadPlan.BANDS.description() + ", or " + ReadPlan.WHOLE.word() + ", "
                + ReadPlan.WHOLE.description() + " (default: by the GL stack, whichever costs it less: "
                + readPlanDefaults() + ").").build());
        command.addOption(valued(EXPECT_RENDERER, "TEXT", String.class)
                .description("Exit 1 before the first frame unless GL_RENDERER contains TEXT (e.g. llvmpipe).").build());
        command.addOption(valued(REPORT, "FILE", Path.class).description("Write a JSON-lines report: GL strings, EGL"
                + " config, every log record and GL error, each frame's time and verdict, the summary; gzip when FILE ends in"
                + " .gz.").build());
        command.addOption(valued(HTML, "FILE", Path.class).description("Write a self-contained HTML page of the run:"
                + " verdict, GL strings, frame-time plots, platform log, the PNGs (orvik report makes one later).")
                .build());
        command.addOption(valued(JUNIT, "FILE", Path.class).description("Write JUnit XML of the run for CI: a test"
                + " suite with set-up, the verdict, frames verified (a case per rejected frame) and GL errors.")
                .build());
        command.addOption(valued(LIFECYCLE, "SCRIPT", String.class)
                .completionCandidates(List.of("standard", "soak:", "storm:"))
                .description("Play the platform's lifecycle:"
                // Each example on a line of its own: help breaks a line at a ',' or ':' as at a space.
                + " events before the frames they name, e.g.%n50:rotate,100:pause,120:resume%n"
                + "10:resize=320x240,20:surface%nrotate swaps the surface's width and height, resize=WxH gives it"
                + " that size, surface"
                + " makes it anew, pause destroys the context and surface (no frame is drawn until resume), resume"
                + " makes new ones; each but pause is followed by init. Named: standard (each event twice, 202"
                + " frames), soak:N (N pause/resume cycles, a frame between), storm:N (N resizes, one a frame)."
                + " After each event the programs and shaders alive and the resident memory go into the summary and"
                + " the report.").build());
        command.addOption(flag(QUIET).description("No log lines but error records, and no progress; failures and the"
                + " summary only.").build());
        List<String> glWords = new ArrayList<>(GlStacks.names());
        glWords.addAll(List.of(GL_LIST, GL_AVAILABLE, GL_ALL));
        command.addOption(valued(GL, "NAME", String.class).completionCandidates(glWords).description("Run on the GL"
                + " stack NAME: " + String.join(", ", GlStacks.names()) + " (virgl with a vtest server of its own"
                + " when none serves it); list: which are here and what each needs; all: the run on each in turn,"
                + " then a table comparing them, exiting as the worst run does (crash, timeout, fail, error,"
                + " interrupted, pass; exit 3 if one is not installed); available: the same on those"
                + " installed. Each runs in a process of its own. Without --gl, the GL the environment selects.")
                .build());
        command.addOption(valued(TIMEOUT, "SECONDS", Integer.class).description("End the run with verdict timeout"
                + " (exit 7) when a call into EGL, the renderer or the GL does not return within SECONDS (default: "
                + RunOptions.DEFAULT_TIMEOUT_SECONDS + "; twice that for EGL's set-up, init, the first frame and a"
                + " --lifecycle event); 0: no timeout.").build());
        command.addOption(valued(EXPECT, "FILE", Path.class).description("The verdicts known for runs, one a line:"
                + " STACK[@ARCH][/PLATFORM][:CONFIG] VERDICT  # reason (e.g. llvmpipe crash  # aborts at frame 20;"
                + " virgl@armhf/window fail). A run that comes to its line's verdict is expected: exit 0, and the"
                + " summary, the table and JUnit (skipped) say so; one listed to fail that passes is an unexpected"
                + " pass, exit 1.").build());
        command.addOption(valued(RETRY, "N", Integer.class).description("Run a run that does not pass again, up to N"
                + " more times, each in a fresh process (with --gl all, per stack): one that passes on a retry is a"
                + " flake, exit 0, verdict PASS (flaky: crash at frame 10, then pass); the report of each try"
                + " before is kept as FILE.try-N.EXT.").build());
        command.addSubcommand(REPORT_COMMAND, report);
        return command;
    }

    // "bands on llvmpipe and softpipe; whole on zink, virgl, swiftshader and other GLs", from gl/stacks.txt.
    private static String readPlanDefaults() {
        List<String> parts = new ArrayList<>();
        for (ReadPlan plan : ReadPlan.values()) {
            List<String> on = new ArrayList<>(GlStacks.all().stream().filter(st -> st.reads() == plan)
                    .map(GlStack::name).toList());
            if (plan == ReadPlan.OTHER_GLS) on.add("other GLs");
            if (on.isEmpty()) continue;
            String last = on.remove(on.size() - 1);
            parts.add(plan.word() + " on " + (on.isEmpty() ? last : String.join(", ", on) + " and " + last));
        }
        return String.join("; ", parts);
    }

    /** The options as given, once parsed. */
    static RunOptions.Asked asked(CommandLine command) {
        if (given(command, WINDOW) && given(command, WAYLAND)) {
            throw new ParameterException(command, "--window and --wayland each open a window: give one");
        }
        RunOptions.Surface surface = given(command, WINDOW) ? RunOptions.Surface.X11_WINDOW
                : given(command, WAYLAND) ? RunOptions.Surface.WAYLAND : RunOptions.Surface.HEADLESS;
        return new RunOptions.Asked(value(command, SIZE), value(command, FRAMES), surface, given(command, FULLSCREEN),
                value(command, FPS), value(command, OUT), value(command, PNG_EVERY), value(command, PNG),
                !given(command, NO_VERIFY), value(command, FULL_CHECK), value(command, READS),
                value(command, EXPECT_RENDERER), value(command, REPORT),
                value(command, HTML), value(command, JUNIT), value(command, LIFECYCLE), given(command, QUIET),
                value(command, GL), value(command, TIMEOUT), value(command, EXPECT),
                value(command, RETRY));
    }

    /** The command line that asks for these options, as another run of the host takes it. */
    static List<String> arguments(RunOptions.Asked asked) {
        List<String> args = new ArrayList<>(List.of(SIZE, asked.size().toString()));
        if (asked.frames() != null) args.addAll(List.of(FRAMES, asked.frames().toString()));
        if (asked.surface() == RunOptions.Surface.X11_WINDOW) args.add(WINDOW);
        if (asked.surface() == RunOptions.Surface.WAYLAND) args.add(WAYLAND);
        if (asked.fullscreen()) args.add(FULLSCREEN);
        if (asked.fps() != null) args.addAll(List.of(FPS, asked.fps().toString()));
        args.addAll(List.of(OUT, asked.out().toString()));
        if (asked.pngEvery() != null) args.addAll(List.of(PNG_EVERY, asked.pngEvery().toString()));
        if (!asked.png().isEmpty()) {
            args.addAll(List.of(PNG, asked.png().stream().map(String::valueOf).collect(Collectors.joining(","))));
        }
        if (!asked.verify()) args.add(NO_VERIFY);
        if (asked.fullCheck() != null) args.addAll(List.of(FULL_CHECK, asked.fullCheck().toString()));
        if (asked.reads() != null) args.addAll(List.of(READS, asked.reads()));
        if (asked.expectRenderer() != null) args.addAll(List.of(EXPECT_RENDERER, asked.expectRenderer()));
        if (asked.report() != null) args.addAll(List.of(REPORT, asked.report().toString()));
        if (asked.html() != null) args.addAll(List.of(HTML, asked.html().toString()));
        if (asked.junit() != null) args.addAll(List.of(JUNIT, asked.junit().toString()));
        if (asked.lifecycle() != null) args.addAll(List.of(LIFECYCLE, asked.lifecycle()));
        if (asked.quiet()) args.add(QUIET);
        if (asked.gl() != null) args.addAll(List.of(GL, asked.gl()));
        if (asked.timeout() != null) args.addAll(List.of(TIMEOUT, asked.timeout().toString()));
        if (asked.expect() != null) args.addAll(List.of(EXPECT, asked.expect().toString()));
        return args;
    }

    static final String BASELINE = "--baseline";
    static final String MIN_CHANGE = "--min-change";

    /** orvik report, which calls run once its options are parsed. */
    static CommandSpec report(Callable<Integer> run) {
        CommandSpec command = CommandSpec.wrapWithoutInspection(run).name(REPORT_COMMAND);
        command.usageMessage().sortOptions(false).autoWidth(true)
                .description("Makes a self-contained HTML page of one run's --report (verdict, GL strings, frame-time"
                        + " plots, platform log, the PNGs written), or a comparison of several runs side by side,"
                        + " and/or JUnit XML with a test suite per run.", "")
                .footerHeading("%nExit status:%n")
                .footer("  0  written (whatever the runs' verdicts); with --baseline, no regression",
                        "  1  --baseline: a run that passed in the baseline does not pass now",
                        "  2  usage error, or a file that is not an orvik report: malformed, cut short",
                        "     before its first line ends, or too large to read",
                        "  4  the page or the XML could not be written");
        command.addOption(flag("-h", HELP).usageHelp(true).description("Show this help and exit.").build());
        command.addPositional(PositionalParamSpec.builder().paramLabel("REPORT").arity("1..*").required(true)
                .type(List.class).auxiliaryTypes(Path.class).description("JSON-lines reports of runs (--report FILE), plain or"
                        + " gzip; the first is the one the others are compared with. With --baseline, the new runs.")
                .build());
        command.addOption(valued("-o", "--html", "FILE", Path.class).description("Write the HTML page here.").build());
        command.addOption(valued(JUNIT, "FILE", Path.class).description("Write JUnit XML here.").build());
        command.addOption(valued(BASELINE, "OLD", Path.class).type(List.class).auxiliaryTypes(Path.class).arity("1")
                .description("A report of the baseline (last night's run); once for each. Matches the REPORTs with"
                        + " them by stack (or GL_RENDERER), surface and size and prints a line for each change:"
                        + " a regression (passed in the baseline, not now), a fix, a run on one side only, a frame"
                        + " rate that moved (slower or faster, p50 and p95 in percent). -o writes the same table;"
                        + " --junit the new runs' XML.").build());
        command.addOption(valued(MIN_CHANGE, "PERCENT", double.class).defaultValue(Decimals.fixed(
                Baseline.DEFAULT_MIN_CHANGE, 0)).description("With --baseline: the least change of the p50 that is a"
                        + " frame-rate change, once a Mann-Whitney U test of the frame times gives p below "
                        + Baseline.ALPHA + " (default: ${DEFAULT-VALUE})").build());
        return command;
    }

    private static String[] entry(String term, String text) {
        return new String[] {term, text};
    }

    // Terms and their texts as picocli lays out the options: the text wrapped
    // at width in a column of its own, beside its term or under a long one.
    private static List<String> table(List<String[]> entries, int column, int width) {
        List<String> lines = new ArrayList<>();
        String indent = " ".repeat(column);
        for (String[] e : entries) {
            String line = "  " + e[0];
            if (line.length() + 2 > column) {
                lines.add(line);
                line = indent;
            } else {
                line += " ".repeat(column - line.length());
            }
            for (String word : e[1].split(" ")) {
                if (line.length() > column && line.length() + 1 + word.length() > width) {
                    lines.add(line);
                    line = indent;
                }
                line += (line.length() > column ? " " : "") + word;
            }
            lines.add(line);
        }
        return lines;
    }

    private static Size size(String text) {
        try {
            return Size.parse(text);
        } catch (IllegalArgumentException e) {
            throw new TypeConversionException(e.getMessage());
        }
    }

    private static OptionSpec.Builder flag(String... names) {
        return OptionSpec.builder(names).type(boolean.class);
    }

    private static OptionSpec.Builder valued(String name, String label, Class<?> type) {
        return OptionSpec.builder(name).paramLabel(label).type(type);
    }

    private static OptionSpec.Builder valued(String shortName, String name, String label, Class<?> type) {
        return OptionSpec.builder(shortName, name).paramLabel(label).type(type);
    }

    /** An option's value once parsed: what was given, else its default, else null. */
    static <T> T value(CommandLine command, String name) {
        return command.getCommandSpec().findOption(name).getValue();
    }

    /** Whether a flag was given. */
    static boolean given(CommandLine command, String name) {
        return command.getParseResult().hasMatchedOption(name);
    }

    /** The values of the command's one positional parameter, once parsed. */
    static <T> T positional(CommandLine command) {
        return command.getCommandSpec().positionalParameters().get(0).getValue();
    }
}
