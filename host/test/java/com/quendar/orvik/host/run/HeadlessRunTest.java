package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.stack.StackUnderTest;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.channels.FileLock;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardOpenOption;
import java.util.ArrayList;
import java.security.MessageDigest;
import java.util.HashMap;
import java.util.HexFormat;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The host as a user runs it: ./orvik in a JVM of its own with -Xcheck:jni,
 * on the GL stack the test is registered for.
 */
class HeadlessRunTest {
    private static final GlStack STACK = StackUnderTest.get();
    // What GL_RENDERER starts with on the stack.
    private static final String RENDERER = STACK.renderer();
    private static final String NO_RENDERER = "no renderer is called this";

    @TempDir
    static Path dir;
    private static Run defaultRun;

    record Run(int exit, String stdout, String stderr) {
        String all() {
            return "exit " + exit + "\n--- stdout:\n" + stdout + "--- stderr:\n" + stderr;
        }
    }

    private static Run start(List<String> command, Map<String, String> env, Path dir) throws Exception {
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().putAll(env);
        Path out = Files.createTempFile(dir, "stdout", ".txt");
        Path err = Files.createTempFile(dir, "stderr", ".txt");
        builder.redirectOutput(out.toFile()).redirectError(err.toFile());
        Process process = builder.start();
        if (!process.waitFor(240, TimeUnit.SECONDS)) {
            process.destroyForcibly();
            throw new AssertionError(command + " did not finish within 240 s");
        }
        Run run = new Run(process.exitValue(), Files.readString(out), Files.readString(err));
        for (String line : (run.stdout() + run.stderr()).split("\n")) {
            assertFalse(line.contains("WARNING in native method"), "-Xcheck:jni warned: " + line + "\n" + run.all());
        }
        return run;
    }

    private static Run orvik(Map<String, String> env, String... args) throws Exception {
        List<String> command = new ArrayList<>(List.of(System.getProperty("orvik.launcher")));
        command.addAll(List.of(args));
        Map<String, String> all = new HashMap<>(env);
        all.put("ORVIK_BUILD_DIR", System.getProperty("orvik.buildDir"));
        all.put("ORVIK_JAVA_OPTIONS", "-Xcheck:jni");
        return start(command, all, dir);
    }

    private static Run orvik(String... args) throws Exception {
        return orvik(Map.of(), args);
    }

    @BeforeAll
    static void runTheDefaultFrames() throws Exception {
        defaultRun = orvik("--verify", "--expect-renderer", RENDERER, "--out", dir.toString(), "--png", "1,100,101",
                "--report", dir.resolve("run.jsonl").toString());
    }

    @Test
    void theDefaultRunPassesAndSaysWhereThePngsAre() {
        assertEquals(ExitCode.OK, defaultRun.exit(), defaultRun.all());
        String out = defaultRun.stdout();
        assertTrue(out.contains("orvik: 202 frames in "), out);
        assertTrue(out.contains("orvik: GL errors logged: 0\n"), out);
        assertTrue(out.contains("orvik: PNGs in " + dir + ": frame-0001.png frame-0100.png frame-0101.png\n"), out);
        assertTrue(out.contains("orvik: verdict: PASS, 202 frames matched the oracle"), out);
    }

    // The log and the set-up on stderr, the results alone on stdout: "orvik > result.txt" keeps the verdict.
    @Test
    void theLogIsPrintedOnStderrAsTheLogWouldWriteItAndStdoutHasTheResultsAlone() {
        String err = defaultRun.stderr();
        assertTrue(err.contains("\nI/MOXTIL gl_code: GL Renderer = " + RENDERER), err);
        assertTrue(err.contains("\nI/MOXTIL gl_code: setupGraphics(480, 800)\n"), err);
        assertTrue(err.contains("orvik: pbuffer 480x800 on EGL's surfaceless platform"), err);
        assertFalse(err.contains("\033"), "escape codes on a stderr that is not a terminal:\n" + err);
        assertTrue(defaultRun.stdout().lines().allMatch(l -> l.startsWith("orvik: ") && !l.contains("pbuffer")),
                "stdout has more than the results:\n" + defaultRun.stdout());
    }

    @Test
    void theReportHasTheSetupEveryFramesVerdictAndTheSummary() throws IOException {
        List<String> lines = Files.readAllLines(dir.resolve("run.jsonl"));
        String setup = lines.get(0);
        assertTrue(setup.startsWith("{\"event\":\"setup\"") && setup.contains("\"renderer\":\"" + RENDERER)
                && setup.contains("\"config\":{\"red\":8,\"green\":8,\"blue\":8,\"alpha\":8,"), setup);
        assertEquals(202, lines.stream().filter(l -> l.startsWith("{\"event\":\"frame\"")
                && l.contains("\"verdict\":\"pass\"")).count(), "passing frame events");
        assertTrue(lines.stream().anyMatch(l -> l.startsWith("{\"event\":\"log\",\"frame\":0,\"priority\":4,\"letter\":\"I\","
                + "\"tag\":\"MOXTIL gl_code\",\"text\":\"setupGraphics(480, 800)\"}")), "no setupGraphics log event");
        String summary = lines.get(lines.size() - 1);
        assertTrue(summary.startsWith("{\"event\":\"summary\",\"frames\":202,") && summary.contains("\"p99_ms\":")
                && summary.contains("\"gl_errors\":0,\"verdict\":\"pass\""), summary);
        assertTrue(summary.contains("\"reads\":\"band\""), summary);
    }

    // (x, y) from the top left; a frame stored bottom row first would put the apex at the bottom.
    @Test
    void thePngsDecodeToTheFramesTopRowFirst() throws IOException {
        BufferedImage first = ImageIO.read(dir.resolve("frame-0001.png").toFile());
        assertEquals(480, first.getWidth());
        assertEquals(800, first.getHeight());
        assertPixel(first, 2, 2, Argb.grey(3), "frame 1, top left");
        assertPixel(first, 240, 466, Argb.GREEN, "frame 1, centroid");
        assertPixel(first, 240, 204, Argb.GREEN, "frame 1, just below the apex");
        assertPixel(first, 240, 196, Argb.grey(3), "frame 1, just above the apex");
        assertPixel(first, 240, 603, Argb.grey(3), "frame 1, just below the base");
        assertPixel(ImageIO.read(dir.resolve("frame-0100.png").toFile()), 477, 797, Argb.grey(255), "frame 100");
        assertPixel(ImageIO.read(dir.resolve("frame-0101.png").toFile()), 2, 797, Argb.grey(0), "frame 101");
    }

    private static void assertPixel(BufferedImage image, int x, int y, int want, String where) {
        int seen = image.getRGB(x, y);
        assertTrue(new Oracle(image.getWidth(), image.getHeight(), new ConfigSizes(8, 8, 8, 8, 0, 0)).matches(want, seen),
                where + ": expected " + Argb.format(want) + " observed " + Argb.format(seen) + " at (" + x + ", " + y + ")");
    }

    // Each event twice: the surface rotated, resized and made anew in a context that stays, and the context
    // lost and made anew, once for ten frames (81 to 90 are not drawn) and once between two frames.
    @Test
    void eachEventOfTheStandardScenarioIsVerifiedAndLeavesOneProgram() throws Exception {
        Path report = dir.resolve("lifecycle.jsonl");
        Run run = orvik("--lifecycle", "standard", "--verify", "--quiet", "--size", "200x120", "--png", "91",
                "--out", dir.resolve("lifecycle").toString(), "--report", report.toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 192 frames matched the oracle"), run.all());
        assertTrue(run.stdout().contains("orvik: lifecycle: 10 events (rotate 2, resize 2, surface 2, pause 2,"
                + " resume 2); after each, at most 1 program(s) and 2 shader(s) alive;"), run.all());

        List<String> lines = Files.readAllLines(report);
        List<String> events = lines.stream().filter(l -> l.startsWith("{\"event\":\"lifecycle\"")).toList();
        String[][] expected = {{"rotate", "21", "120x200"}, {"resize", "41", "320x240"}, {"surface", "61", "320x240"},
            {"pause", "81", null}, {"resume", "91", "320x240"}, {"rotate", "111", "240x320"},
            {"resize", "131", "200x120"}, {"surface", "151", "200x120"}, {"pause", "171", null},
            {"resume", "171", "200x120"}};
        assertEquals(expected.length, events.size(), String.join("\n", events));
        for (int i = 0; i < expected.length; i++) {
            String e = events.get(i);
            String kind = expected[i][0];
            assertTrue(e.contains("\"kind\":\"" + kind + "\",\"position\":" + (i + 1) + ",\"frame\":" + expected[i][1] + ","),
                    "event " + (i + 1) + ": " + e);
            if (expected[i][2] == null) {
                assertFalse(e.contains("\"programs\""), "a paused context has nothing to count: " + e);
                continue;
            }
            String[] size = expected[i][2].split("x");
            assertTrue(e.contains("\"width\":" + size[0] + ",\"height\":" + size[1] + ","), "event " + (i + 1) + ": " + e);
            assertTrue(e.contains("\"programs\":1,\"shaders\":2,"), "event " + (i + 1) + ": " + e);
            // In a context that stays, the program before is deleted; after a resume it went with its context.
            assertEquals(kind.equals("resume"), e.contains("\"deleted_program\":0,"), "event " + (i + 1) + ": " + e);
        }
        for (int frame = 81; frame <= 90; frame++) {
            String prefix = "{\"event\":\"frame\",\"frame\":" + frame + ",";
            assertFalse(lines.stream().anyMatch(l -> l.startsWith(prefix)), "frame " + frame + " was drawn while paused");
        }
        // The grey is the renderer's, which a new context does not reset: frame 91 is its 81st.
        BufferedImage resumed = ImageIO.read(dir.resolve("lifecycle").resolve("frame-0091.png").toFile());
        assertEquals(320, resumed.getWidth());
        assertPixel(resumed, 2, 2, Argb.grey(Math.round(Oracle.grey(81) * 255.0f)), "frame 91, the first after the resume");
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"33x47", "1280x720", "2000x64"})
    void otherSizesVerifyQuietly(String size) throws Exception {
        Run run = orvik("--verify", "--size", size, "--frames", "3", "--quiet");
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertFalse(run.stderr().contains("I/MOXTIL"), "--quiet printed log lines:\n" + run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 3 frames matched"), run.all());
    }

    // Mutants of the library's shaders, which Mesa reads in by the SHA-1 of the
    // source they replace: at 240x400 a pixel is 2/240 of clip space across and
    // 2/400 up. Each is rejected on the first frame it draws, however this
    // stack reads the probes.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "the triangle 2 px to the right | VS | vPosition + vec4(4.0 / 240.0, 0.0, 0.0, 0.0)",
        "the triangle 2 px to the left | VS | vPosition - vec4(4.0 / 240.0, 0.0, 0.0, 0.0)",
        "the triangle 2 px up | VS | vPosition + vec4(0.0, 4.0 / 400.0, 0.0, 0.0)",
        "the triangle 2 px down | VS | vPosition - vec4(0.0, 4.0 / 400.0, 0.0, 0.0)",
        "a green 5 steps darker | FS | vec4(0.0, 0.98, 0.0, 1.0)",
        "no triangle | FS | vec4(0.0, 1.0, 0.0, 1.0); discard"})
    void everyMutantIsRejectedOnItsFirstFrame(String what, String stage, String replaced, @TempDir Path shaders)
            throws Exception {
        String vertex = "attribute vec4 vPosition;\nvoid main() {\n  gl_Position = vPosition;\n}\n";
        String fragment = "precision mediump float;\nvoid main() {\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n";
        String source = stage.equals("VS") ? vertex : fragment;
        String mutant = stage.equals("VS") ? vertex.replace("= vPosition;", "= " + replaced + ";")
                : fragment.replace("= vec4(0.0, 1.0, 0.0, 1.0);", "= " + replaced + ";");
        byte[] sha = MessageDigest.getInstance("SHA-1").digest(source.getBytes(StandardCharsets.UTF_8));
        Files.writeString(shaders.resolve(stage + "_" + HexFormat.of().formatHex(sha) + ".glsl"), mutant);

        Run run = orvik(Map.of("MESA_SHADER_READ_PATH", shaders.toString()), "--verify", "--size", "240x400",
                "--frames", "40", "--quiet", "--out", shaders.resolve("out").toString());
        assertEquals(ExitCode.FAILED, run.exit(), what + "\n" + run.all());
        assertTrue(run.stdout().contains("orvik: verdict: FAIL at frame 1: "), what + "\n" + run.all());
    }

    @Test
    void aRendererGuardThatFailsExitsOneBeforeAnyFrame() throws Exception {
        Run run = orvik("--verify", "--expect-renderer", NO_RENDERER);
        assertEquals(ExitCode.FAILED, run.exit(), run.all());
        assertTrue(run.stderr().contains("does not contain \"" + NO_RENDERER + "\" (--expect-renderer)")
                && run.stderr().contains("GL_RENDERER \""), run.all());
        assertFalse(run.stdout().contains("frames in"), "frames ran:\n" + run.all());
    }

    @Test
    void aBadArgumentExitsTwoWithOneLine() throws Exception {
        Run run = orvik("--size", "big");
        assertEquals(ExitCode.USAGE, run.exit(), run.all());
        assertEquals("orvik: Invalid value for option '--size': expected WxH, two whole numbers from 1 to 99999"
                + " (e.g. 480x800), not 'big' (see --help)\n", run.stderr(), run.all());
    }

    // Two runs given one report would interleave their lines in it.
    @Test
    void aReportAnotherRunIsWritingIsRefusedAndLeftAsItWas(@TempDir Path folder) throws Exception {
        Path file = folder.resolve("report.jsonl");
        Files.writeString(file, "{\"event\":\"setup\"}\n");
        try (FileChannel other = FileChannel.open(file, StandardOpenOption.WRITE)) {
            FileLock held = other.lock();
            Run run = orvik("--frames", "3", "--report", file.toString(), "--out", folder.toString());
            assertEquals(ExitCode.USAGE, run.exit(), run.all());
            // SwiftShader's zink warns on stderr as EGL starts, before the report is opened.
            String line = "orvik: --report " + file + ": cannot make it: another run is writing it\n";
            assertTrue(("\n" + run.stderr()).endsWith("\n" + line), run.all());
            held.release();
        }
        assertEquals("{\"event\":\"setup\"}\n", Files.readString(file));
    }

    // With no driver to load, EGL cannot initialise the display.
    @Test
    void anEglFailureExitsThreeNamingTheError() throws Exception {
        Run run = orvik(Map.of("LIBGL_DRIVERS_PATH", dir.resolve("no-drivers").toString()), "--verify");
        assertEquals(ExitCode.SETUP, run.exit(), run.all());
        assertTrue(run.stderr().contains("orvik: eglInitialize failed: EGL_NOT_INITIALIZED\n"), run.all());
    }

    @Test
    void aMissingLibraryExitsThreeNamingJavaLibraryPath() throws Exception {
        String java = System.getProperty("java.home") + File.separator + "bin" + File.separator + "java";
        Path empty = Files.createDirectories(dir.resolve("no-libraries"));
        Run run = start(List.of(java, "-Xcheck:jni", "-Djava.library.path=" + empty, "-cp",
                System.getProperty("orvik.hostClassPath"), "com.quendar.orvik.host.cli.Main"), Map.of(), dir);
        assertEquals(ExitCode.SETUP, run.exit(), run.all());
        assertTrue(run.stderr().contains("orvik: cannot load liborvikhost.so from java.library.path=" + empty), run.all());
    }
}
