package com.quendar.orvik.host.cli;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.RunOption;
import com.quendar.orvik.host.values.RunOptions;
import java.io.ByteArrayOutputStream;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.util.Collections;
import java.util.EnumMap;
import java.util.EnumSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.EnumSource;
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
        "--config rgba888d24s8ms0 | --config takes a config's name (rgba8888d24s8ms0: channels and their bits, d depth,"
            + " s stencil, ms samples; rgb for no alpha), list or all, not rgba888d24s8ms0",
        "--gl all --config RGB565 | --config takes a config's name",
        "--window --config rgb565d16s0 | not rgb565d16s0",
        "--trace t --gl all | --trace records one run: --gl all makes several",
        "--trace t --config all | --trace records one run: --config all makes several",
        "--trace t --config list | --trace records one run: --config list makes none",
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
        "--lifecycle 50:flip | the events are rotate, resize=WxH, surface, pause, pause=keep, resume",
        "--lifecycle 10:pause=kept | event 1 (10:pause=kept): expected pause or pause=keep",
        "--lifecycle 10:pause=keep,20:resize=64x64,30:resume | event 2 (20:resize=64x64): the context is paused"
            + " (event 1)",
        "--lifecycle 10:pause=keep,10:pause,20:resume | event 2 (10:pause): the context is paused (event 1)",
        "--lifecycle 10:rotate,20:pause=keep | event 2 (20:pause=keep): never resumed",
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
            + " out/zink/report.jsonl --gl zink",
        "--gl all --config rgb565d16s0ms0 | --size 480x800 --out out/zink --report out/zink/report.jsonl"
            + " --config rgb565d16s0ms0 --gl zink"})
    void aStacksRunIsAskedForWithTheSameOptionsAndFilesOfItsOwn(String given, String child) {
        CommandLine parsed = Main.model();
        parsed.parseArgs(given.split(" "));
        RunOptions.Asked onStack = Commands.asked(parsed).onStack("zink");
        List<String> args = onStack.arguments();
        assertEquals(child, String.join(" ", args));
        CommandLine again = Main.model();
        again.parseArgs(args.toArray(String[]::new));
        assertEquals(onStack, Commands.asked(again), "the child's arguments parse to the options they were made of");
    }

    // A replay on a stack is run as orvik replay TRACE with the child's options, each of which the replay must take.
    @Test
    void aStacksReplayIsAskedForWithOptionsTheReplayTakes() {
        CommandLine parsed = Main.model();
        parsed.parseArgs("replay", "t.trace", "--gl", "all", "--size", "64x32", "--frames", "9", "--png", "1",
                "--html", "p.html", "--junit", "j.xml", "--quiet");
        CommandLine replay = parsed.getSubcommands().get(Commands.REPLAY_COMMAND);
        RunOptions.Asked onStack = Commands.asked(replay).onStack("zink");
        List<String> args = new java.util.ArrayList<>(List.of(Commands.REPLAY_COMMAND, "t.trace"));
        args.addAll(onStack.arguments());
        CommandLine again = Main.model();
        again.parseArgs(args.toArray(String[]::new));
        assertEquals(onStack, Commands.asked(again.getSubcommands().get(Commands.REPLAY_COMMAND)));
        assertTrue(org.junit.jupiter.api.Assertions.assertThrows(CommandLine.ParameterException.class,
                () -> Main.model().parseArgs("replay", "t.trace", "--window")).getMessage().contains("--window"));
    }

    // --config all on each stack: a run a config, its files apart again within the stack's.
    @Test
    void aConfigsRunOnAStackHasFilesApartFromTheOtherConfigs() {
        CommandLine parsed = Main.model();
        parsed.parseArgs("--gl", "all", "--config", "all", "--report", "r.jsonl", "--html", "p.html", "--junit", "j");
        RunOptions.Asked one = Commands.asked(parsed).onStack("zink").onConfig("rgb565d16s0ms0");
        assertEquals("--size 480x800 --out out/zink/rgb565d16s0ms0 --report r.zink.rgb565d16s0ms0.jsonl --html"
                + " p.zink.rgb565d16s0ms0.html --config rgb565d16s0ms0 --gl zink", String.join(" ", one.arguments()));
    }

    // A value for each option, unlike its default, as a child's command line would write it.
    private static final Map<RunOption, List<String>> GIVEN = new EnumMap<>(Map.ofEntries(
            Map.entry(RunOption.SIZE, List.of("--size", "64x32")),
            Map.entry(RunOption.FRAMES, List.of("--frames", "9")),
            Map.entry(RunOption.WINDOW, List.of("--window")),
            Map.entry(RunOption.WAYLAND, List.of("--wayland")),
            Map.entry(RunOption.FULLSCREEN, List.of("--fullscreen")),
            Map.entry(RunOption.FPS, List.of("--fps", "30")),
            Map.entry(RunOption.OUT, List.of("--out", "some dir/é")),
            Map.entry(RunOption.PNG_EVERY, List.of("--png-every", "3")),
            Map.entry(RunOption.PNG, List.of("--png", "7,1,5")),
            Map.entry(RunOption.NO_VERIFY, List.of("--no-verify")),
            Map.entry(RunOption.VERIFY, List.of("--verify")),
            Map.entry(RunOption.FULL_CHECK, List.of("--full-check", "4")),
            Map.entry(RunOption.READS, List.of("--reads", "whole")),
            Map.entry(RunOption.EXPECT_RENDERER, List.of("--expect-renderer", "llvmpipe (LLVM")),
            Map.entry(RunOption.REPORT, List.of("--report", "r.jsonl.gz")),
            Map.entry(RunOption.HTML, List.of("--html", "p.html")),
            Map.entry(RunOption.JUNIT, List.of("--junit", "j.xml")),
            Map.entry(RunOption.LIFECYCLE, List.of("--lifecycle", "3:rotate,5:resize=32x16")),
            Map.entry(RunOption.TRACE, List.of("--trace", "run.trace")),
            Map.entry(RunOption.QUIET, List.of("--quiet")),
            Map.entry(RunOption.CONFIG, List.of("--config", "rgba8888d24s8ms4")),
            Map.entry(RunOption.GL, List.of("--gl", "zink")),
            Map.entry(RunOption.TIMEOUT, List.of("--timeout", "0")),
            Map.entry(RunOption.EXPECT, List.of("--expect", "known.txt")),
            Map.entry(RunOption.RETRY, List.of("--retry", "2"))));

    private static RunOptions.Asked parse(List<String> args) {
        CommandLine command = Main.model();
        command.parseArgs(args.toArray(String[]::new));
        return Commands.asked(command);
    }

    // A child is one try, its parent runs the next; --verify is the default said aloud.
    private static final Set<RunOption> NOT_IN_A_CHILD = EnumSet.of(RunOption.RETRY, RunOption.VERIFY);
    private static final Set<RunOption> NOT_HELD = EnumSet.of(RunOption.VERIFY);

    // Each option alone: the run holds the value given, a child's command line
    // gives it as it was given, and that command line parses to the same run.
    @ParameterizedTest(name = "{0}")
    @EnumSource(RunOption.class)
    void aChildsCommandLineCarriesEachOptionAsItWasGiven(RunOption option) {
        List<String> given = GIVEN.get(option);
        assertNotNull(given, "no value of " + option.option() + " to give");
        assertEquals(option.option(), given.get(0));
        RunOptions.Asked asked = parse(given);
        assertEquals(!NOT_HELD.contains(option), asked.values().containsKey(option), "held: " + asked);
        List<String> child = asked.arguments();
        if (NOT_IN_A_CHILD.contains(option)) {
            assertFalse(child.contains(option.option()), child + " should not carry " + option.option());
        } else {
            assertEquals(given, option.arguments(asked.values().get(option)), "the value parsed, as a child is given it");
            assertTrue(Collections.indexOfSubList(child, given) >= 0, child + " should carry " + given);
            assertEquals(asked, parse(child), "the child's run");
        }
        assertEquals(child, parse(child).arguments(), "the child's child's command line");
    }

    // The guess from the raw arguments, before the parse, of a headless run here.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "--frames 1 --quiet | true",
        "--out gl --lifecycle window | true",
        "--window | false",
        "--wayland --frames 3 | false",
        "--fullscreen | false",
        "--gl all | false",
        "--gl=zink | false",
        "--retry=2 | false",
        "-h | false",
        "--version | false",
        "report r.jsonl | false"})
    void whetherThisProcessDrawsHeadlessIsGuessedFromTheArguments(String args, boolean headless) {
        assertEquals(headless, Commands.drawHeadlessHere(args.split(" ")));
    }
}
