package com.quendar.orvik.host.values;

import java.nio.file.Path;
import java.util.List;

/**
 * orvik's options, each declared here alone: --help, the man page, the bash
 * completion, the parse, the checks and a child run's command line are made
 * from these. Listed in --help, and in a child's command line, in this order.
 * No lambdas: Main reads the table before the JVM's lambda machinery is set
 * up, which another thread does meanwhile.
 */
public enum RunOption {
    SIZE(valued("--size", "WxH", Size.class).replays().byDefault("480x800")
            .help("Surface size in pixels (default: ${DEFAULT-VALUE}).")),
    FRAMES(valued("--frames", "N", Integer.class).replays().check(Check.AT_LEAST_ONE).help("Frames to render (default: "
            + RunOptions.DEFAULT_FRAMES + ", two full grey cycles; with --window or --wayland, until it is closed).")),
    WINDOW(flag("--window").notHeadlessHere().help("Show the frames in a window on the X display DISPLAY names;"
            + " the window can be resized, and closing it ends the run.")),
    WAYLAND(flag("--wayland").notHeadlessHere().help("Show the frames in an xdg-shell window on the Wayland"
            + " compositor WAYLAND_DISPLAY names; the compositor may resize it, and closing it ends the run.")),
    FULLSCREEN(flag("--fullscreen").notHeadlessHere().help("With --window or --wayland: ask for the whole screen;"
            + " init is called with the size it gives.")),
    FPS(valued("--fps", "N", Integer.class).check(Check.AT_LEAST_ONE).help("At most N frames a second (default: as"
            + " fast as the surface takes them; a window's, one per refresh of the display, on Wayland one per frame"
            + " callback).")),
    OUT(valued("--out", "DIR", Path.class).replays().byDefault(RunOption.DEFAULT_OUT).help("Folder for PNGs, and for the"
            + " images of a frame verification rejects (default: ${DEFAULT-VALUE}).")),
    PNG_EVERY(valued("--png-every", "K", Integer.class).replays().check(Check.AT_LEAST_ONE)
            .help("Write every K-th frame as DIR/frame-NNNN.png.")),
    PNG(valued("--png", "N", List.class).replays().elements(Integer.class, ",")
            .help("Write the frames listed as PNGs, e.g. 1,50,101 (frames count from 1).")),
    NO_VERIFY(flag("--no-verify").help("Draw the frames without checking them; the verdict is then unchecked.")),
    // The default said aloud: nothing for a run to hold, or a child to be told.
    VERIFY(flag("--verify").carried(Carried.NEVER).help("Check the frames against the expected grey and triangle,"
            + " pixel for pixel, before each is presented (the default): every pixel is read within each "
            + ReadPlan.FRAMES + " frames, and every pixel read is checked; on a wrong pixel write observed,"
            + " expected and difference PNGs and exit 1.")),
    FULL_CHECK(valued("--full-check", "K", Integer.class).check(Check.AT_LEAST_ONE).help("With --verify: read every"
            + " K-th frame whole and check it so, for faults that last a frame (frames written as PNGs are checked"
            + " whole too).")),
    READS(valued("--reads", "PLAN", String.class).check(Check.READ_PLAN).words(planWords())
            .help("How --verify reads the frames back: " + ReadPlan.BANDS.word() + ", " + ReadPlan.BANDS.description()
            + ", or " + ReadPlan.WHOLE.word() + ", " + ReadPlan.WHOLE.description() + " (default: by the GL stack,"
            + " whichever costs it less: " + RunOption.READS_BY_STACK + ").")),
    EXPECT_RENDERER(valued("--expect-renderer", "TEXT", String.class).replays()
            .help("Exit 1 before the first frame unless GL_RENDERER contains TEXT (e.g. llvmpipe).")),
    REPORT(valued("--report", "FILE", Path.class).replays().help("Write a JSON-lines report: GL strings, EGL config, every log"
            + " record and GL error, each frame's time and verdict, the summary; gzip when FILE ends in .gz.")),
    HTML(valued("--html", "FILE", Path.class).replays().help("Write a self-contained HTML page of the run: verdict, GL strings,"
            + " frame-time plots, platform log, the PNGs (orvik report makes one later).")),
    JUNIT(valued("--junit", "FILE", Path.class).replays().help("Write JUnit XML of the run for CI: a test suite with set-up,"
            + " the verdict, frames verified (a case per rejected frame) and GL errors.")),
    LIFECYCLE(valued("--lifecycle", "SCRIPT", String.class).words(List.of("standard", "soak:", "storm:"))
            .help("Play the platform's lifecycle:"
            // Each example on a line of its own: help breaks a line at a ',' or ':' as at a space.
            + " events (" + LifecycleScript.KINDS + ") before the frames they name, e.g.%n"
            + "50:rotate,100:pause,120:resume%n10:resize=320x240,20:surface%n20:pause=keep,30:resume%n"
            + "rotate swaps the surface's width and height, resize=WxH gives it that size, surface makes it anew,"
            + " pause destroys the context and surface (no frame is drawn until resume), resume makes new ones;"
            + " pause=keep destroys the surface alone, the context kept current without it, and its resume gives"
            + " the same context a new surface; each but a pause is followed by init. Named: standard (each event"
            + " twice, " + LifecycleScript.STANDARD_FRAMES + " frames), soak:N (N pause/resume cycles, a frame"
            + " between), storm:N (N resizes, one a frame). After each event the programs and shaders alive and the resident memory go into the summary"
            + " and the report.")),
    TRACE(valued("--trace", "FILE", Path.class).notHeadlessHere().help("Record the run with apitrace into FILE: the"
            + " GL calls of init and of every frame, for orvik replay (headless or in a window); written under a temporary name and renamed once the run ends, its frames and size"
            + " in the summary.")),
    QUIET(flag("--quiet").replays().help("No log lines but error records, and no progress; failures and the summary only.")),
    CONFIG(valued("--config", "NAME", String.class).check(Check.CONFIG)
            .words(List.of("rgba8888d24s8ms0", "rgb565d16s0ms0", RunOption.CONFIG_LIST, RunOption.CONFIG_ALL))
            .help("Draw with the EGL config of exactly these sizes, such as rgba8888d24s8ms4 (channels and their bits,"
            + " d depth, s stencil, ms samples; rgb565d16s0ms0 has no alpha), for the run's surface and GL ES 2.0;"
            + " one the GL does not have is exit 3, naming the nearest it has. list: the GL's configs, a line each,"
            + " those the run can draw with marked; all: the run with each of those in turn, each in a process of"
            + " its own, then a table comparing them. Default: RGBA8888 with the least depth of 16 or more.")),
    GL(valued("--gl", "NAME", String.class).replays().notHeadlessHere()
            .words(List.of(RunOption.STACKS, RunOption.GL_LIST, RunOption.GL_AVAILABLE, RunOption.GL_ALL))
            .help("Run on the GL stack NAME: " + RunOption.STACKS + " (virgl with a vtest server of its own when none"
            + " serves it); list: which are here and what each needs; all: the run on each in turn, then a table"
            + " comparing them, exiting as the worst run does (crash, timeout, fail, error, interrupted, pass; exit 3"
            + " if one is not installed); available: the same on those installed. Each runs in a process of its"
            + " own. Without --gl, the GL the environment selects.")),
    TIMEOUT(valued("--timeout", "SECONDS", Integer.class).replays().check(Check.SECONDS).help("End the run with verdict"
            + " timeout (exit 7) when a call into EGL, the renderer or the GL does not return within SECONDS"
            + " (default: " + RunOptions.DEFAULT_TIMEOUT_SECONDS + "; twice that for EGL's set-up, init, the first"
            + " frame and a --lifecycle event); 0: no timeout.")),
    EXPECT(valued("--expect", "FILE", Path.class).replays().help("The verdicts known for runs, one a line:"
            + " STACK[@ARCH][/PLATFORM][:CONFIG] VERDICT  # reason (e.g. llvmpipe crash  # aborts at frame 20;"
            + " virgl@armhf/window fail). A run that comes to its line's verdict is expected: exit 0, and the"
            + " summary, the table and JUnit (skipped) say so; one listed to fail that passes is an unexpected"
            + " pass, exit 1.")),
    // A child is one try: the parent runs the next.
    RETRY(valued("--retry", "N", Integer.class).replays().check(Check.NONE_OR_MORE).notHeadlessHere()
            .carried(Carried.HELD_BY_THE_PARENT).help("Run a run that does not pass again, up to N more times, each"
            + " in a fresh process (with --gl all, per stack): one that passes on a retry is a flake, exit 0,"
            + " verdict PASS (flaky: crash at frame 10, then pass); the report of each try before is kept as"
            + " FILE.try-N.EXT."));

    /** --out's default, which the launcher also puts a crash's report into (the build reads it from here). */
    public static final String DEFAULT_OUT = "out";
    /** --gl's words beside the stacks' names. */
    public static final String GL_LIST = "list";
    public static final String GL_ALL = "all";
    public static final String GL_AVAILABLE = "available";
    /** --config's words beside a config's name. */
    public static final String CONFIG_LIST = "list";
    public static final String CONFIG_ALL = "all";
    /** In a help text or among the words: the stacks' names, which the command line fills in. */
    public static final String STACKS = "{stacks}";
    /** In a help text: which plan --reads takes on which stack by default, which the command line fills in. */
    public static final String READS_BY_STACK = "{reads by stack}";

    /** How a child run's command line carries an option. */
    public enum Carried {
        /** As it was given, when it was. */
        AS_GIVEN,
        /** Held by this run, not carried. */
        HELD_BY_THE_PARENT,
        /** Neither held nor carried. */
        NEVER
    }

    private enum Check {
        ANY, AT_LEAST_ONE, NONE_OR_MORE, SECONDS, READ_PLAN, CONFIG
    }

    private final String option;
    private final String label;
    private final Class<?> type;
    private final Class<?> elementType;
    private final String split;
    private final String defaultValue;
    private final String help;
    private final List<String> words;
    private final Check check;
    private final Carried carried;
    private final boolean notHeadlessHere;
    private final boolean replays;

    RunOption(Declared d) {
        option = d.option;
        label = d.label;
        type = d.type;
        elementType = d.elementType;
        split = d.split;
        defaultValue = d.defaultValue;
        help = d.help;
        words = d.words;
        check = d.check;
        carried = d.carried;
        notHeadlessHere = d.notHeadlessHere;
        replays = d.replays;
    }

    /** As written on the command line, e.g. --png-every. */
    public String option() {
        return option;
    }

    /** The value's name in the help, null for a flag. */
    public String label() {
        return label;
    }

    public boolean isFlag() {
        return label == null;
    }

    /** The value's type: boolean for a flag, List for a list. */
    public Class<?> type() {
        return type;
    }

    /** A list's elements' type, null for a single value. */
    public Class<?> elementType() {
        return elementType;
    }

    /** What separates a list's elements in one argument. */
    public String split() {
        return split;
    }

    /** The value when none is given, as written; null for none. */
    public String defaultValue() {
        return defaultValue;
    }

    /** picocli's text: %n breaks a line, ${DEFAULT-VALUE} is the default; STACKS and READS_BY_STACK to be filled in. */
    public String help() {
        return help;
    }

    /** What the completion offers for the value, null for anything; STACKS to be filled in. */
    public List<String> words() {
        return words;
    }

    public Carried carried() {
        return carried;
    }

    /** Whether this process, given the option, draws nothing headless itself. */
    public boolean notHeadlessHere() {
        return notHeadlessHere;
    }

    /** Whether orvik replay takes the option too. */
    public boolean replays() {
        return replays;
    }

    /** What is wrong with a value given for this option, null for nothing (or none given). */
    public String problem(Object value) {
        if (value == null) return null;
        switch (check) {
            case AT_LEAST_ONE:
                return (Integer) value < 1 ? option + " must be at least 1, not " + value : null;
            case NONE_OR_MORE:
                return (Integer) value < 0 ? option + " must be 0 or more, not " + value : null;
            case SECONDS:
                return (Integer) value < 0 ? option + " must be 0 (none) or more seconds, not " + value : null;
            case READ_PLAN:
                return ReadPlan.of((String) value) == null ? option + " takes " + ReadPlan.words() + ", not " + value
                        : null;
            case CONFIG:
                return value.equals(CONFIG_LIST) || value.equals(CONFIG_ALL)
                        || ConfigName.parse((String) value) != null ? null : option + " takes " + ConfigName.FORM
                        + ", " + CONFIG_LIST + " or " + CONFIG_ALL + ", not " + value;
            default:
                return null;
        }
    }

    /** The arguments that give this value as a child's command line carries it, none when it does not. */
    public List<String> arguments(Object value) {
        if (carried != Carried.AS_GIVEN || value == null || Boolean.FALSE.equals(value)) return List.of();
        if (isFlag()) return List.of(option);
        if (value instanceof List<?> list) {
            StringBuilder joined = new StringBuilder();
            for (Object element : list) joined.append(joined.length() > 0 ? split : "").append(element);
            return List.of(option, joined.toString());
        }
        return List.of(option, value.toString());
    }

    // ReadPlan.wordList() without its stream, whose lambda this early would set up the machinery here.
    private static List<String> planWords() {
        String[] words = new String[ReadPlan.values().length];
        for (ReadPlan plan : ReadPlan.values()) words[plan.ordinal()] = plan.word();
        return List.of(words);
    }

    private static Declared flag(String option) {
        return new Declared(option, null, boolean.class);
    }

    private static Declared valued(String option, String label, Class<?> type) {
        return new Declared(option, label, type);
    }

    private static final class Declared {
        final String option;
        final String label;
        final Class<?> type;
        Class<?> elementType;
        String split;
        String defaultValue;
        String help;
        List<String> words;
        Check check = Check.ANY;
        Carried carried = Carried.AS_GIVEN;
        boolean notHeadlessHere;
        boolean replays;

        Declared(String option, String label, Class<?> type) {
            this.option = option;
            this.label = label;
            this.type = type;
        }

        Declared elements(Class<?> elementType, String split) {
            this.elementType = elementType;
            this.split = split;
            return this;
        }

        Declared byDefault(String value) {
            defaultValue = value;
            return this;
        }

        Declared help(String text) {
            help = text;
            return this;
        }

        Declared words(List<String> completion) {
            words = completion;
            return this;
        }

        Declared check(Check kind) {
            check = kind;
            return this;
        }

        Declared carried(Carried how) {
            carried = how;
            return this;
        }

        Declared replays() {
            replays = true;
            return this;
        }

        Declared notHeadlessHere() {
            notHeadlessHere = true;
            return this;
        }
    }
}
