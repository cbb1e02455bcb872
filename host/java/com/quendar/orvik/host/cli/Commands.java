package com.quendar.orvik.host.cli;

import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.Callable;
import com.quendar.orvik.host.values.Size;
import picocli.CommandLine;
import picocli.CommandLine.TypeConversionException;
import picocli.CommandLine.Model.CommandSpec;
import picocli.CommandLine.Model.OptionSpec;
import picocli.CommandLine.Model.PositionalParamSpec;

/**
 * The options of orvik and of orvik report, built by code. picocli would read
 * the same from annotations, by reflection on every start: about 50 ms before
 * the first frame. Options are listed in --help in the order given here.
 */
final class Commands {
    private Commands() {}

    /** orvik, which calls run once its options are parsed; report is its subcommand. */
    static CommandSpec orvik(Callable<Integer> run, CommandSpec report) {
        CommandSpec command = CommandSpec.wrapWithoutInspection(run).name("orvik").versionProvider(Main::version);
        command.usageMessage().sortOptions(false).autoWidth(true)
                .description("Runs liborvikjni.so in this JVM the way the platform does: an EGL context current on one"
                        + " thread, init(width, height) once (again when a window's new size has settled), then"
                        + " step() once per frame. Prints the platform log as it arrives and progress on stderr, and a"
                        + " summary with the verdict on stdout. Headless unless --window or --wayland.", "")
                .footerHeading("%nExit status:%n")
                .footer("  0    all good",
                        "  1    a frame failed --verify, the log received GL errors or an error record",
                        "       (a shader that does not compile, a program that does not link),",
                        "       --expect-renderer failed, or --lifecycle left more than one program in",
                        "       a context",
                        "  2    usage error, a --size this GL cannot draw, or an --out or --report that",
                        "       cannot be made",
                        "  3    EGL or GL could not be set up, or a library could not be loaded",
                        "  4    an output could not be written: a PNG, the report, the standard output,",
                        "       --html or --junit (the message names it and the system's reason)",
                        "  5    --window or --wayland: the window was destroyed by another client, the",
                        "       X server or the compositor went away, or the compositor sent no frame",
                        "       callback for 5 s (an output idle or off)",
                        "  130  SIGINT (Ctrl+C) stopped the run after its frame; 143 SIGTERM did",
                        "",
                        "Environment:",
                        "  ORVIK_BUILD_DIR      the build ./orvik runs (default: build/default beside it)",
                        "  ORVIK_JAVA_OPTIONS   JVM options, after the launcher's own (-Xcheck:jni,",
                        "                       -Xmx64m; a -Djava.library.path here is the one used)",
                        "  DISPLAY              the X display --window opens its window on",
                        "  WAYLAND_DISPLAY, XDG_RUNTIME_DIR",
                        "                       the compositor --wayland opens its window on (default:",
                        "                       wayland-0) and the folder its socket is in",
                        "  TERM                 dumb: no progress line redrawn in place on a terminal",
                        "  GALLIUM_DRIVER       Mesa's driver: llvmpipe (its default here) or softpipe",
                        "  LIBGL_ALWAYS_SOFTWARE, LIBGL_DRIVERS_PATH, __EGL_VENDOR_LIBRARY_FILENAMES",
                        "                       which GL and EGL driver Mesa and glvnd load",
                        "  MESA_SHADER_CACHE_DISABLE=true, MESA_SHADER_DUMP_PATH, MESA_SHADER_READ_PATH,",
                        "  MESA_DEBUG, EGL_LOG_LEVEL",
                        "                       Mesa's shader cache, shaders written out or replaced,",
                        "                       and its diagnostics; the host passes every variable on",
                        "                       to the GL unchanged");
        command.addOption(flag("-h", "--help").usageHelp(true).description("Show this help and exit.").build());
        command.addOption(flag("-V", "--version").versionHelp(true).description("Print the version and exit.").build());
        command.addOption(valued("--size", "WxH", Size.class).converters(Commands::size).defaultValue("480x800")
                .description("Surface size in pixels (default: ${DEFAULT-VALUE}).").build());
        command.addOption(valued("--frames", "N", Integer.class).description("Frames to render (default: 202, two full"
                + " grey cycles; with --window or --wayland, until it is closed).").build());
        command.addOption(flag("--window").description("Show the frames in a window on the X display DISPLAY names; the"
                + " window can be resized, and closing it ends the run.").build());
        command.addOption(flag("--wayland").description("Show the frames in an xdg-shell window on the Wayland"
                + " compositor WAYLAND_DISPLAY names; the compositor may resize it, and closing it ends the run.")
                .build());
        command.addOption(flag("--fullscreen").description("With --window or --wayland: ask for the whole screen;"
                + " init is called with the size it gives.").build());
        command.addOption(valued("--fps", "N", Integer.class).description("At most N frames a second (default: as fast"
                + " as the surface takes them; a window's, one per refresh of the display, on Wayland one per frame"
                + " callback).").build());
        command.addOption(valued("--out", "DIR", Path.class).defaultValue("out").description("Folder for PNGs, and for"
                + " the images of a frame --verify rejects (default: ${DEFAULT-VALUE}).").build());
        command.addOption(valued("--png-every", "K", Integer.class)
                .description("Write every K-th frame as DIR/frame-NNNN.png.").build());
        command.addOption(valued("--png", "N", List.class).auxiliaryTypes(Integer.class).splitRegex(",")
                .description("Write the frames listed as PNGs, e.g. 1,50,101 (frames count from 1).").build());
        command.addOption(flag("--verify").description("Check every frame against the expected grey and triangle; on a"
                + " mismatch write observed, expected and difference PNGs and exit 1.").build());
        command.addOption(valued("--expect-renderer", "TEXT", String.class)
                .description("Exit 1 before the first frame unless GL_RENDERER contains TEXT (e.g. llvmpipe).").build());
        command.addOption(valued("--report", "FILE", Path.class).description("Write a JSON-lines report: GL strings, EGL"
                + " config, every log record and GL error, each frame's time and verdict, the summary.").build());
        command.addOption(valued("--html", "FILE", Path.class).description("Write a self-contained HTML page of the run:"
                + " verdict, GL strings, frame-time plots, platform log, the PNGs (orvik report makes one later).")
                .build());
        command.addOption(valued("--junit", "FILE", Path.class).description("Write JUnit XML of the run for CI: a test"
                + " suite with set-up, the verdict, frames verified (a case per rejected frame) and GL errors.")
                .build());
        command.addOption(valued("--lifecycle", "SCRIPT", String.class).description("Play the platform's lifecycle:"
                + " events before the frames they name, e.g. 50:rotate,100:pause,120:resume,150:resize=320x240,"
                + "170:surface. rotate swaps the surface's width and height, resize=WxH gives it that size, surface"
                + " makes it anew, pause destroys the context and surface (no frame is drawn until resume), resume"
                + " makes new ones; each but pause is followed by init. Named: standard (each event twice, 202"
                + " frames), soak:N (N pause/resume cycles, a frame between), storm:N (N resizes, one a frame)."
                + " After each event the programs and shaders alive and the resident memory go into the summary and"
                + " the report.").build());
        command.addOption(flag("--quiet").description("No log lines but error records, and no progress; failures and the"
                + " summary only.").build());
        command.addOption(valued("--gl", "NAME", String.class).description("Run on the GL stack NAME: llvmpipe,"
                + " softpipe, zink, virgl (with a vtest server of its own when none serves /tmp/.virgl_test),"
                + " swiftshader; list: which are here; all: the run on each in turn, then a table comparing them."
                + " Each runs in a process of its own. Without --gl, the GL the environment selects.").build());
        command.addSubcommand("report", report);
        return command;
    }

    /** orvik report, which calls run once its options are parsed. */
    static CommandSpec report(Callable<Integer> run) {
        CommandSpec command = CommandSpec.wrapWithoutInspection(run).name("report");
        command.usageMessage().sortOptions(false).autoWidth(true)
                .description("Makes a self-contained HTML page of one run's --report (verdict, GL strings, frame-time"
                        + " plots, platform log, the PNGs written), or a comparison of several runs side by side,"
                        + " and/or JUnit XML with a test suite per run.", "")
                .footerHeading("%nExit status:%n")
                .footer("  0  written (whatever the runs' verdicts)",
                        "  2  usage error, or a file that is not an orvik report",
                        "  4  the page or the XML could not be written");
        command.addOption(flag("-h", "--help").usageHelp(true).description("Show this help and exit.").build());
        command.addPositional(PositionalParamSpec.builder().paramLabel("REPORT").arity("1..*").required(true)
                .type(List.class).auxiliaryTypes(Path.class).description("JSON-lines reports of runs (--report FILE); the first is the"
                        + " one the others are compared with.").build());
        command.addOption(valued("-o", "--html", "FILE", Path.class).description("Write the HTML page here.").build());
        command.addOption(valued("--junit", "FILE", Path.class).description("Write JUnit XML here.").build());
        return command;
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
