package com.quendar.orvik.host.cli;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.RunOptions;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import picocli.CommandLine;

/** The command line in this JVM: every one of these is refused before any library is loaded. */
class ArgumentsTest {
    private final ByteArrayOutputStream out = new ByteArrayOutputStream();
    private final ByteArrayOutputStream err = new ByteArrayOutputStream();

    private int run(String... args) {
        PrintStream o = new PrintStream(out, true, StandardCharsets.UTF_8);
        PrintStream e = new PrintStream(err, true, StandardCharsets.UTF_8);
        return Main.execute(args, o, e, false);
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "--size 0x4 | '--size'",
        "--size 480 | '--size'",
        "--size 480x800x2 | '--size'",
        "--frames 0 | --frames",
        "--frames many | '--frames'",
        "--frames | '--frames'",
        "--png-every 0 | --png-every",
        "--png 0 | --png 0",
        "--png 1,203 | --png 203",
        "--png 1,x | '--png'",
        "--window --png 0 | --png 0",
        "--window --frames 0 | --frames",
        "--window --wayland | --window and --wayland",
        "--fullscreen | --fullscreen needs --window or --wayland",
        "--fps 0 | --fps",
        "--fps fast | '--fps'",
        "--full-check 0 | --full-check must be at least 1",
        "--reads rows | --reads takes bands or whole, not rows",
        "--gl nosuch | --gl nosuch is not a stack here",
        "--lifecycle 50:flip | event 1 (50:flip): unknown event flip;",
        "--lifecycle rotate | event 1 (rotate): expected FRAME:EVENT",
        "--lifecycle 0:rotate | event 1 (0:rotate): frames count from 1",
        "--lifecycle 10:rotate,20:resize=320x | event 2 (20:resize=320x): expected resize=WxH",
        "--lifecycle 10:resize=0x240 | event 1 (10:resize=0x240): expected resize=WxH",
        "--lifecycle 50:rotate,40:surface | event 2 (40:surface): frame 40 comes before",
        "--lifecycle 203:rotate | event 1 (203:rotate): frame 203 is past the last frame, 202",
        "--frames 100 --lifecycle standard | event 6 (111:rotate): frame 111 is past the last frame, 100",
        "--lifecycle 50:resume | event 1 (50:resume): resume without a pause",
        "--lifecycle 50:pause,60:rotate,70:resume | event 2 (60:rotate): the context is paused (event 1)",
        "--lifecycle 10:pause,20:resume,30:pause | event 3 (30:pause): never resumed",
        "--lifecycle soak:0 | event 1 (soak:0):",
        "--bogus | '--bogus'",
        "extra | 'extra'"})
    void aBadArgumentExitsWithUsageAndOneLineNamingIt(String args, String named) {
        int code = run(args.split(" "));
        String stderr = err.toString(StandardCharsets.UTF_8);
        assertEquals(ExitCode.USAGE, code, "exit code for " + args + "; stderr: " + stderr);
        assertEquals(1, stderr.lines().count(), "stderr should be one line:\n" + stderr);
        assertTrue(stderr.startsWith("orvik: ") && stderr.contains(named), "stderr should name " + named + ": " + stderr);
        assertEquals("", out.toString(StandardCharsets.UTF_8), "stdout");
    }

    @Test
    void helpListsEveryOptionTheExitCodesAndTheEnvironment() {
        assertEquals(ExitCode.OK, run("--help"));
        String help = out.toString(StandardCharsets.UTF_8);
        for (String option : new String[] {"--size", "--frames", "--out", "--png-every", "--png", "--verify",
            "--no-verify", "--expect-renderer", "--report", "--quiet", "--window", "--wayland", "--fullscreen", "--fps", "--lifecycle", "--version",
            "Exit status", "\n  4  ", "\n  5  ", "\n  6  ", "\n  130  ", "143", "Environment", "ORVIK_JAVA_OPTIONS",
            "DISPLAY", "WAYLAND_DISPLAY", "GALLIUM_DRIVER", "MESA_SHADER_CACHE_DISABLE"}) {
            assertTrue(help.contains(option), "--help does not mention " + option + ":\n" + help);
        }
        // At 80 columns an example stays one word, to be copied as it stands.
        assertTrue(help.contains(" 50:rotate,100:pause,120:resume\n") && help.contains(" 10:resize=320x240,20:surface\n"),
                help);
        // The source tree's variable means nothing to an installed host, whose man page is this help.
        assertFalse(help.contains("ORVIK_BUILD_DIR"), help);
    }

    // A run on another stack is asked for with the same options, its files apart from the others'.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "--gl all | --size 480x800 --out out/zink --report out/zink/report.jsonl --gl zink",
        "--gl all --size 64x64 --frames 9 --fps 30 --no-verify --quiet --lifecycle 3:rotate | --size 64x64 --frames 9"
            + " --fps 30 --out out/zink --no-verify --report out/zink/report.jsonl --lifecycle 3:rotate --quiet --gl zink",
        "--gl=available --out=d --png 1,5 --png-every 2 --expect-renderer zink --report r.jsonl --html p.html"
            + " --junit j | --size 480x800 --out d/zink --png-every 2 --png 1,5 --expect-renderer zink --report"
            + " r.zink.jsonl --html p.zink.html --gl zink",
        "--gl all --window | --size 480x800 --window --out out/zink --report out/zink/report.jsonl --gl zink",
        "--gl zink --wayland --fullscreen | --size 480x800 --wayland --fullscreen --out out/zink --report"
            + " out/zink/report.jsonl --gl zink"})
    void aStacksRunIsAskedForWithTheSameOptionsAndFilesOfItsOwn(String given, String child) {
        CommandLine parsed = Main.model();
        parsed.parseArgs(given.split(" "));
        RunOptions.Asked onStack = Commands.asked(parsed).onStack("zink");
        List<String> args = Commands.arguments(onStack);
        assertEquals(child, String.join(" ", args));
        CommandLine again = Main.model();
        again.parseArgs(args.toArray(String[]::new));
        assertEquals(onStack, Commands.asked(again), "the child's arguments parse to the options they were made of");
    }
}
