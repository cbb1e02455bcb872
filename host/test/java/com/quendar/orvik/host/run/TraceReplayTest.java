package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.ExitCode;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.security.MessageDigest;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * --trace and orvik replay through the launcher: a run recorded on llvmpipe,
 * replayed and checked on the stacks, under a mutant shader, and traces that
 * are cut, another program's or not traces at all.
 */
class TraceReplayTest {
    private static final Pattern TRACE_LINE = Pattern.compile("(?m)^orvik: trace (.+): ([0-9]+) frames, ([0-9]+) bytes$");

    @TempDir
    static Path dir;
    private static Path trace;

    private static HostProcess.Run orvik(Map<String, String> env, String... args) throws Exception {
        return new HostProcess(dir, env, List.of(), null, List.of(args)).finish();
    }

    @BeforeAll
    static void recordThirtyFrames() throws Exception {
        trace = dir.resolve("run.trace");
        HostProcess.Run run = orvik(Map.of(), "--gl", "llvmpipe", "--trace", trace.toString(), "--frames", "30",
                "--quiet", "--out", dir.resolve("recorded").toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        Matcher m = TRACE_LINE.matcher(run.stdout());
        assertTrue(m.find(), run.all());
        assertEquals("30", m.group(2), run.all());
        assertEquals(Files.size(trace), Long.parseLong(m.group(3)), run.all());
        try (Stream<Path> files = Files.list(dir)) {
            assertFalse(files.anyMatch(f -> f.getFileName().toString().endsWith(".part")), "a temporary trace is left");
        }
    }

    @ParameterizedTest(name = "on {0}")
    @ValueSource(strings = {"llvmpipe", "softpipe"})
    void theTraceReplaysAndEveryFramePasses(String stack) throws Exception {
        Path out = dir.resolve("replayed-" + stack);
        Path report = out.resolve("report.jsonl");
        HostProcess.Run run = orvik(Map.of(), "replay", trace.toString(), "--gl", stack, "--quiet", "--out",
                out.toString(), "--png", "30", "--report", report.toString(), "--junit", out.resolve("junit.xml").toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 30 frames checked"), run.all());
        List<com.google.gson.JsonObject> events = HostProcess.reportEvents(report);
        assertEquals(30, events.stream().filter(HostProcess.event("frame")).count(), run.all());
        assertTrue(events.get(0).toString().contains(stack), "the setup names the stack replayed on: " + events.get(0));
        assertTrue(Files.size(out.resolve("frame-0030.png")) > 0, run.all());
        assertTrue(Files.readString(out.resolve("junit.xml")).contains("failures=\"0\""), run.all());
    }

    // Mesa reads the shader in again as the replayer builds the trace's program: the frames come out wrong.
    @Test
    void aReplayUnderAMutantShaderFails(@TempDir Path shaders) throws Exception {
        String fragment = "precision mediump float;\nvoid main() {\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n";
        byte[] sha = MessageDigest.getInstance("SHA-1").digest(fragment.getBytes(StandardCharsets.UTF_8));
        Files.writeString(shaders.resolve("FS_" + HexFormat.of().formatHex(sha) + ".glsl"),
                fragment.replace("1.0, 0.0, 1.0", "0.98, 0.0, 1.0"));
        Path out = shaders.resolve("out");
        HostProcess.Run run = orvik(Map.of("MESA_SHADER_READ_PATH", shaders.toString()), "replay", trace.toString(),
                "--gl", "llvmpipe", "--quiet", "--out", out.toString());
        assertEquals(ExitCode.FAILED, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: FAIL at frame 1: "), run.all());
        assertTrue(Files.exists(out.resolve("frame-0001-difference.png")), run.all());
    }

    @Test
    void oneTraceOnEveryStackEndsInTheTable() throws Exception {
        HostProcess.Run run = orvik(Map.of(), "replay", trace.toString(), "--gl", "all", "--quiet", "--out",
                dir.resolve("all").toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        for (String stack : List.of("llvmpipe", "softpipe", "zink", "virgl", "swiftshader")) {
            assertTrue(Pattern.compile("(?m)^" + stack + " .* PASS$").matcher(run.stdout()).find(), stack + "\n" + run.all());
        }
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "cut | cut short",
        "another program's | not a trace of orvik's",
        "no trace | not a trace",
        "missing | no such file"})
    void aTraceThatIsNotOrvikssOrIsCutIsOneLineAndExit2(String what, String said) throws Exception {
        Path bad = dir.resolve(what.replace(' ', '-').replace("'", "") + ".trace");
        switch (what) {
            case "cut" -> {
                byte[] whole = Files.readAllBytes(trace);
                Files.write(bad, java.util.Arrays.copyOf(whole, whole.length / 2));
            }
            case "another program's" -> {
                // The library's own loop, with no host to mark the trace.
                ProcessBuilder loop = new ProcessBuilder(Path.of(System.getProperty("orvik.buildDir"), "bin",
                        "native_loop").toString(), "--frames", "3").redirectErrorStream(true);
                loop.environment().put("LD_PRELOAD", Apitrace.wrapper().toString());
                loop.environment().put("TRACE_FILE", bad.toString());
                Process p = loop.start();
                p.getInputStream().readAllBytes();
                assertEquals(0, p.waitFor());
            }
            case "no trace" -> Files.writeString(bad, "not a trace\n");
            default -> { }
        }
        Path report = dir.resolve(bad.getFileName() + ".jsonl");
        HostProcess.Run run = orvik(Map.of(), "replay", bad.toString(), "--report", report.toString());
        assertEquals(ExitCode.USAGE, run.exit(), run.all());
        assertEquals("", run.stdout(), run.all());
        assertEquals(1, run.stderr().lines().count(), run.all());
        assertTrue(run.stderr().startsWith("orvik: replay " + bad + ": " + said), run.all());
        assertFalse(Files.exists(report), "a report of no replay: " + run.all());
    }

    // PATH with every program of /usr/bin but apitrace's.
    @Test
    void withoutApitraceTraceAndReplayAreOneLineAndExit3(@TempDir Path bin) throws Exception {
        try (Stream<Path> programs = Files.list(Path.of("/usr/bin"))) {
            for (Path program : (Iterable<Path>) programs::iterator) {
                String name = program.getFileName().toString();
                if (!name.equals("apitrace") && !name.equals("eglretrace")) Files.createSymbolicLink(bin.resolve(name), program);
            }
        }
        Map<String, String> env = Map.of("PATH", bin.toString());
        for (List<String> args : List.of(List.of("--trace", dir.resolve("never.trace").toString(), "--frames", "3"),
                List.of("replay", trace.toString()))) {
            HostProcess.Run run = new HostProcess(dir, env, List.of(), null, args).finish();
            assertEquals(ExitCode.SETUP, run.exit(), args + "\n" + run.all());
            assertEquals(1, run.stderr().lines().count(), run.all());
            assertTrue(run.stderr().matches("orvik: (--trace|replay) needs apitrace: .*\\(.*\\)\n"), run.all());
        }
        assertFalse(Files.exists(dir.resolve("never.trace")));
    }

    // The window's EGL on X11 goes into the trace as a pbuffer's does; the replay is headless all the same.
    @Test
    void aWindowsRunIsTracedAndReplaysHeadless() throws Exception {
        WindowRunTest.Xvfb screen = new WindowRunTest.Xvfb(dir, "640x480x24");
        Path window = dir.resolve("window.trace");
        try {
            HostProcess.Run run = orvik(Map.of("DISPLAY", screen.display), "--window", "--size", "240x200",
                    "--frames", "20", "--trace", window.toString(), "--quiet");
            assertEquals(ExitCode.OK, run.exit(), run.all());
            assertTrue(run.stdout().contains("orvik: trace " + window + ": 20 frames, "), run.all());
        } finally {
            screen.stop();
        }
        HostProcess.Run replay = orvik(Map.of(), "replay", window.toString(), "--quiet", "--out",
                dir.resolve("window").toString());
        assertEquals(ExitCode.OK, replay.exit(), replay.all());
        assertTrue(replay.stdout().contains("orvik: verdict: PASS, 20 frames checked"), replay.all());
    }

    // The run ends after its frame and closes the trace, which is whole and replays.
    @Test
    void aTraceInterruptedBySigintIsWholeAndReplays() throws Exception {
        Path interrupted = dir.resolve("interrupted.trace");
        Path report = dir.resolve("interrupted.jsonl");
        HostProcess host = new HostProcess(dir, Map.of(), List.of(), null, List.of("--gl", "llvmpipe", "--trace",
                interrupted.toString(), "--frames", "1000000", "--quiet", "--report", report.toString()));
        host.awaitFrame(report, 20);
        host.signal("INT");
        HostProcess.Run run = host.finish();
        assertEquals(130, run.exit(), run.all());
        Matcher m = TRACE_LINE.matcher(run.stdout());
        assertTrue(m.find(), run.all());
        HostProcess.Run replay = orvik(Map.of(), "replay", interrupted.toString(), "--quiet", "--out",
                dir.resolve("interrupted").toString());
        assertEquals(ExitCode.OK, replay.exit(), replay.all());
        assertTrue(replay.stdout().contains("orvik: verdict: PASS, " + m.group(2) + " frames checked"), replay.all());
    }
}
