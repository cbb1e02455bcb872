package com.quendar.orvik.host.cli;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.EnumMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import com.quendar.orvik.host.natives.NativeWayland;
import com.quendar.orvik.host.process.Signals;
import com.quendar.orvik.host.report.Baseline;
import com.quendar.orvik.host.stack.GlStacks;
import com.quendar.orvik.host.values.Decimals;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.values.RunOption;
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
 * the same from annotations, by reflection on every start, before the first
 * frame. orvik's own options are RunOption's, in its order;
 * orvik report's are listed in --help in the order given here.
 */
final class Commands {
    private Commands() {}

    static final String REPORT_COMMAND = "report";
    static final String REPLAY_COMMAND = "replay";
    private static final String HELP = "--help";
    private static final String VERSION = "--version";

    // Besides the options that say so, those after which this process draws nothing.
    private static final List<String> NOT_HEADLESS_HERE = List.of(HELP, "-h", VERSION, "-V");

    /**
     * Whether these arguments, before they are parsed, ask for a headless run
     * in this process. A guess that errs towards no: arguments that are a usage
     * error may get a yes.
     */
    static boolean drawHeadlessHere(String[] args) {
        if (args.length > 0 && args[0].equals(REPORT_COMMAND)) return false;
        for (String arg : args) {
            int equals = arg.indexOf('=');
            String name = equals > 0 ? arg.substring(0, equals) : arg;
            if (NOT_HEADLESS_HERE.contains(name)) return false;
            for (RunOption option : RunOption.values()) {
                if (option.notHeadlessHere() && option.option().equals(name)) return false;
            }
        }
        return true;
    }

    /**
     * orvik, which calls run once its options are parsed; report is its
     * subcommand. sourceTree: run from a build of the source tree, whose own
     * variables the help then names.
     */
    static CommandSpec orvik(Callable<Integer> run, CommandSpec report, CommandSpec replay, boolean sourceTree) {
        CommandSpec command = CommandSpec.wrapWithoutInspection(run).name("orvik").versionProvider(Main::version);
        List<String[]> status = new ArrayList<>();
        for (ExitCode.Described d : ExitCode.DESCRIBED) {
            status.add(entry(d.code(), d.meaning().replace("{frame callback s}",
                    Long.toString(NativeWayland.TIMEOUT_MILLIS / 1000)).replace("{grace s}",
                    Integer.toString(Signals.GRACE_SECONDS))));
        }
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
        for (RunOption option : RunOption.values()) command.addOption(picocli(option));
        command.addSubcommand(REPORT_COMMAND, report);
        command.addSubcommand(REPLAY_COMMAND, replay);
        return command;
    }

    /** orvik replay, which calls run once its options are parsed: the run's options that a replay takes. */
    static CommandSpec replay(Callable<Integer> run) {
        CommandSpec command = CommandSpec.wrapWithoutInspection(run).name(REPLAY_COMMAND);
        command.usageMessage().sortOptions(false).autoWidth(true)
                .description("Replays a trace that --trace recorded, headless, with eglretrace on the GL the"
                        + " environment selects or on the stacks --gl names, at the replayer's own pace, and checks"
                        + " each replayed frame as a run checks its frames: frame n's grey and the triangle, pixel for"
                        + " pixel. Writes the PNGs, report, page and JUnit XML a run writes, with the same verdicts."
                        + " A trace is orvik's when it holds the marker a recording run puts before init, and whole"
                        + " when it holds the one the run puts after its last frame.", "")
                .footerHeading("%nExit status:%n")
                .footer("  0  every replayed frame passed",
                        "  1  a replayed frame failed verification, or --expect-renderer failed",
                        "  2  usage error, or a TRACE that is not orvik's trace (another program's, not a",
                        "     trace at all) or is cut short",
                        "  3  apitrace is not installed, EGL could not be set up, the replayer ended",
                        "     early, or a stack --gl names is not installed",
                        "  4  an output could not be written",
                        "  6  --gl: the replay died without its verdict (verdict crash)",
                        "  7  the replayer gave no frame within --timeout",
                        "  130, 143, 129  SIGINT, SIGTERM, SIGHUP stopped the replay after its frame");
        command.addOption(flag("-h", HELP).usageHelp(true).description("Show this help and exit.").build());
        command.addPositional(PositionalParamSpec.builder().paramLabel("TRACE").arity("1").required(true)
                .type(Path.class).description("A trace orvik --trace FILE wrote.").build());
        for (RunOption option : RunOption.values()) {
            if (!option.replays()) continue;
            if (option == RunOption.SIZE) {
                // The trace's own size unless one is asked for.
                command.addOption(OptionSpec.builder(option.option()).type(Size.class).paramLabel(option.label())
                        .converters(Commands::size).description("The size the replayed frames must have (default:"
                                + " the size the trace was recorded at).").build());
            } else if (option == RunOption.FRAMES) {
                command.addOption(OptionSpec.builder(option.option()).type(Integer.class).paramLabel(option.label())
                        .description("Check the first N frames of the trace (default: all it holds).").build());
            } else {
                command.addOption(picocli(option));
            }
        }
        return command;
    }

    // An option of the table as picocli takes it, its stacks filled in.
    private static OptionSpec picocli(RunOption option) {
        OptionSpec.Builder built = OptionSpec.builder(option.option()).type(option.type());
        if (!option.isFlag()) built.paramLabel(option.label());
        if (option.elementType() != null) built.auxiliaryTypes(option.elementType()).splitRegex(option.split());
        if (option.type() == Size.class) built.converters(Commands::size);
        if (option.defaultValue() != null) built.defaultValue(option.defaultValue());
        if (option.words() != null) {
            List<String> words = new ArrayList<>();
            for (String word : option.words()) {
                if (word.equals(RunOption.STACKS)) words.addAll(GlStacks.names());
                else words.add(word);
            }
            built.completionCandidates(words);
        }
        String help = option.help().replace(RunOption.STACKS, String.join(", ", GlStacks.names()));
        if (help.contains(RunOption.READS_BY_STACK)) help = help.replace(RunOption.READS_BY_STACK, readPlanDefaults());
        return built.description(help).build();
    }

    // "bands on llvmpipe and softpipe; whole on zink, virgl, swiftshader and other GLs", from gl/stacks.json.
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
        if (given(command, RunOption.WINDOW.option()) && given(command, RunOption.WAYLAND.option())) {
            throw new ParameterException(command, "--window and --wayland each open a window: give one");
        }
        Map<RunOption, Object> values = new EnumMap<>(RunOption.class);
        for (RunOption option : RunOption.values()) values.put(option, value(command, option.option()));
        return new RunOptions.Asked(values);
    }

    static final String BASELINE = "--baseline";
    static final String MIN_CHANGE = "--min-change";
    static final String JUNIT = "--junit";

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
                        + " them by stack (or GL_RENDERER), --config, surface and size and prints a line for each change:"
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
    // Not picocli's Help.TextTable: it breaks a word at a '.'
    // (-Djava.library.path), so a name copied from the help would not run,
    // and wraps a long term instead of giving it a line of its own.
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
        OptionSpec option = command.getCommandSpec().findOption(name);
        return option == null ? null : option.getValue();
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
