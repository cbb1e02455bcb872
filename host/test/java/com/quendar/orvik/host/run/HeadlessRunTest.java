package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.ExitCode;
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
import java.util.regex.Matcher;
import java.util.regex.Pattern;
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
        return orvikIn(dir, env, args);
    }

    private static Run orvikIn(Path dir, Map<String, String> env, String... args) throws Exception {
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
        assertTrue(out.contains("orvik: verdict: PASS, 202 frames checked, every pixel within each 8 frames\n"), out);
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
        assertTrue(summary.contains("\"reads\":\"" + STACK.reads().word() + "\""), summary);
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
        boolean within = true; // one step of 8 bits in each channel
        for (int shift = 0; shift < 32; shift += 8) within &= Math.abs((want >>> shift & 0xff) - (seen >>> shift & 0xff)) <= 1;
        assertTrue(within,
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
        assertTrue(run.stdout().contains("orvik: 192 frames drawn, 10 paused, in "), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 192 frames checked, 10 paused, every pixel within each"
                + " 8 frames\n"), run.all());
        assertTrue(run.stdout().contains("orvik: lifecycle: 10 events (rotate 2, resize 2, surface 2, pause 2,"
                + " resume 2); after each, at most 1 program and 2 shaders alive;"), run.all());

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

    // Odd sizes and extreme shapes, and 66x66, where centres lie on all three edges: the expected frame holds at
    // each, pixel for pixel.
    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"16x16", "17x31", "66x66", "800x480", "1920x1080", "4096x7"})
    void theLibrarysFramesPassAtEverySize(String size) throws Exception {
        Run run = orvik("--verify", "--size", size, "--quiet");
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertFalse(run.stderr().contains("I/MOXTIL"), "--quiet printed log lines:\n" + run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 202 frames checked, every pixel within each 8 frames\n"),
                run.all());
    }

    // The largest the GL gives, as it says when asked for more: two cycles of reads, each pixel checked twice.
    @Test
    void theLargestSizeTheGlGivesPasses() throws Exception {
        String size = "65536x65536";
        Pattern limit = Pattern.compile("at most ([0-9]+x[0-9]+)");
        for (int asked = 0; asked < 3; asked++) {
            Run refused = orvik("--size", size, "--frames", "1", "--quiet");
            Matcher m = limit.matcher(refused.stderr());
            if (refused.exit() != ExitCode.USAGE || !m.find()) break;
            String[] most = m.group(1).split("x");
            String[] was = size.split("x");
            size = Math.min(Integer.parseInt(most[0]), Integer.parseInt(was[0])) + "x"
                    + Math.min(Integer.parseInt(most[1]), Integer.parseInt(was[1]));
        }
        Run run = orvik("--verify", "--size", size, "--frames", "16", "--quiet", "--full-check", "8");
        assertEquals(ExitCode.OK, run.exit(), size + "\n" + run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 16 frames checked, every pixel within each 8 frames\n"),
                size + "\n" + run.all());
    }

    // Mutants of the library's shaders, which Mesa reads in by the SHA-1 of
    // the source they replace, and a clear the preloaded fault library
    // brightens by 3 steps. Each is rejected within 8 frames, however this
    // stack reads the frames, naming a region that holds the fault: LEFT,
    // TOP, RIGHT, BOTTOM as fractions of the frame from its top left. In a
    // shader, x and y are GL's: clip space, gl_FragCoord from the bottom left.
    @ParameterizedTest(name = "{0} at {1}")
    @CsvSource(delimiter = '|', value = {
        "the apex a fifth of the width to the right | 480x800 | VS | if (vPosition.y > 0.4) gl_Position.x += 0.4"
            + " | 0.5 | 0.25 | 0.7 | 0.75 | false",
        "the apex 2 px to the left | 800x480 | VS | if (vPosition.y > 0.4) gl_Position.x -= 4.0 / W | 0.25 | 0.25"
            + " | 0.5 | 0.75 | false",
        "the apex 2 px up | 480x800 | VS | if (vPosition.y > 0.4) gl_Position.y += 4.0 / H | 0.25 | 0.24 | 0.75 | 0.75"
            + " | false",
        "the apex 2 px down | 800x480 | VS | if (vPosition.y > 0.4) gl_Position.y -= 4.0 / H | 0.25 | 0.25 | 0.75"
            + " | 0.75 | false",
        "the left base corner 2 px out | 480x800 | VS | if (vPosition.x < -0.4) gl_Position.x -= 4.0 / W | 0.24 | 0.25"
            + " | 0.5 | 0.76 | false",
        "the triangle 2 px down | 17x31 | VS | gl_Position.y -= 4.0 / H | 0.2 | 0.2 | 0.8 | 0.85 | false",
        "the top cut off above 70% of its height | 480x800 | FS | if (gl_FragCoord.y > H * 0.6) discard | 0.425"
            + " | 0.25 | 0.575 | 0.4 | true",
        "an 8x8 hole in the middle | 800x480 | FS | if (abs(gl_FragCoord.x - W / 2.0) < 4.0 && abs(gl_FragCoord.y"
            + " - H / 2.0) < 4.0) discard | 0.495 | 0.4917 | 0.5037 | 0.5062 | true",
        "an 8x8 red patch inside | 480x800 | FS | if (abs(gl_FragCoord.x - W / 2.0) < 4.0 && abs(gl_FragCoord.y"
            + " - H * 0.4) < 4.0) gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0) | 0.4917 | 0.595 | 0.5062 | 0.6037 | true",
        "a 3x3 red patch by the right base corner | 800x480 | FS | if (gl_FragCoord.x > W * 0.74 - 3.0 &&"
            + " gl_FragCoord.x < W * 0.74 && gl_FragCoord.y < H * 0.25 + 3.0) gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0)"
            + " | 0.7362 | 0.7437 | 0.7387 | 0.7479 | true",
        "a green 5 steps darker | 480x800 | FS | gl_FragColor = vec4(0.0, 0.98, 0.0, 1.0) | 0.25 | 0.25 | 0.75 | 0.75"
            + " | true",
        "a clear 3 steps too bright | 480x800 | GL | clear:1 | 0 | 0 | 1 | 1 | true"})
    void everyMutantIsRejectedWithin8FramesNamingItsRegion(String what, String size, String stage, String change,
            double left, double top, double right, double bottom, boolean exact, @TempDir Path shaders)
            throws Exception {
        assertMutantRejected(List.of(), what, size, stage, change, new double[] {left, top, right, bottom}, exact,
                shaders);
    }

    /** The mutant above rejected, drawn with these options too (a --config); fault: left, top, right, bottom. */
    static void assertMutantRejected(List<String> options, String what, String size, String stage, String change,
            double[] fault, boolean exact, Path shaders) throws Exception {
        String[] wh = size.split("x");
        Map<String, String> env = new HashMap<>();
        if (stage.equals("GL")) {
            env.put("LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"));
            env.put("ORVIK_GL_FAULT", change);
        } else {
            String vertex = "attribute vec4 vPosition;\nvoid main() {\n  gl_Position = vPosition;\n}\n";
            String fragment = "precision mediump float;\nvoid main() {\n  gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n";
            String source = stage.equals("VS") ? vertex : fragment;
            String sizes = "#define W " + wh[0] + ".0\n#define H " + wh[1] + ".0\n";
            String mutant = sizes + source.replace("\n}\n", "\n  " + change + ";\n}\n");
            byte[] sha = MessageDigest.getInstance("SHA-1").digest(source.getBytes(StandardCharsets.UTF_8));
            Files.writeString(shaders.resolve(stage + "_" + HexFormat.of().formatHex(sha) + ".glsl"), mutant);
            env.put("MESA_SHADER_READ_PATH", shaders.toString());
        }
        List<String> args = new ArrayList<>(options);
        args.addAll(List.of("--verify", "--size", size, "--frames", "40", "--quiet", "--out",
                shaders.resolve("out").toString()));
        Run run = orvikIn(shaders, env, args.toArray(String[]::new));
        String context = what + " at " + size + " " + options + "\n" + run.all();
        assertEquals(ExitCode.FAILED, run.exit(), context);
        Matcher m = Pattern.compile("orvik: verdict: FAIL at frame ([0-9]+): [0-9]+ pixels? wrong in x ([0-9]+)\\.\\."
                + "([0-9]+), y ([0-9]+)\\.\\.([0-9]+); expected ").matcher(run.stdout());
        assertTrue(m.find(), context);
        assertTrue(Integer.parseInt(m.group(1)) <= 8, "rejected after 8 frames: " + context);
        int w = Integer.parseInt(wh[0]);
        int h = Integer.parseInt(wh[1]);
        int[] named = {Integer.parseInt(m.group(2)), Integer.parseInt(m.group(4)), Integer.parseInt(m.group(3)),
            Integer.parseInt(m.group(5))};
        double[] box = {fault[0] * w, fault[1] * h, fault[2] * w, fault[3] * h};
        if (exact) {
            // The whole fault, though the read that found it held only part of it.
            for (int i = 0; i < 4; i++) {
                assertTrue(Math.abs(named[i] - box[i]) <= 2, "the region named is not the fault's: " + context);
            }
        } else {
            assertTrue(named[0] <= Math.ceil(box[2]) && named[2] >= box[0] - 1 && named[1] <= Math.ceil(box[3])
                    && named[3] >= box[1] - 1, "the region named is not the fault's: " + context);
        }
    }

    // A wrong clear in frame 3 alone: a frame read whole, for its PNG or --full-check, is checked whole, whichever
    // frames the plan reads.
    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"--png=3", "--full-check=3"})
    void aFrameReadWholeIsCheckedWhole(String option, @TempDir Path out) throws Exception {
        Run run = orvik(Map.of("LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"), "ORVIK_GL_FAULT", "clear-once:3"),
                "--verify", "--reads", "whole", option, "--frames", "8", "--quiet", "--out", out.toString());
        assertEquals(ExitCode.FAILED, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: FAIL at frame 3: "), run.all());
        Run right = orvik("--verify", "--reads", "whole", "--full-check", "3", "--frames", "8", "--quiet", "--out",
                out.toString());
        assertTrue(Pattern.compile("; 2 frames read and checked whole beside: 3, 6 \\([0-9]+\\.[0-9]{2} ms each to read and"
                + " check\\)\n").matcher(right.stdout()).find(), right.all());
        // The plan's whole frame is the one --full-check read: frames 1, 4, 8 and 12, not 9 as well.
        Run aligned = orvik("--verify", "--reads", "whole", "--full-check", "4", "--frames", "12", "--quiet", "--out",
                out.toString());
        assertTrue(aligned.stdout().contains("orvik: --verify checked every pixel it read, 128000 of 384000 a frame on"
                + " average"), aligned.all());
    }

    @Test
    void aRendererGuardThatFailsExitsOneBeforeAnyFrame() throws Exception {
        Run run = orvik("--verify", "--expect-renderer", NO_RENDERER);
        assertEquals(ExitCode.FAILED, run.exit(), run.all());
        assertTrue(run.stderr().contains("does not contain \"" + NO_RENDERER + "\" (--expect-renderer)")
                && run.stderr().contains("GL_RENDERER \""), run.all());
        assertFalse(HostProcess.FRAMES_LINE.matcher(run.stdout()).find(), "frames ran:\n" + run.all());
        // The verdict is where every run's is, with the reason.
        assertTrue(run.stdout().startsWith("orvik: verdict: FAIL: GL_RENDERER \"")
                && run.stdout().contains("(--expect-renderer)"), run.all());
    }

    @Test
    void aBadArgumentExitsTwoWithOneLine() throws Exception {
        Run run = orvik("--size", "big");
        assertEquals(ExitCode.USAGE, run.exit(), run.all());
        // The GL starts while the arguments are parsed: SwiftShader's zink warns on stderr as it does.
        assertEquals(List.of("orvik: Invalid value for option '--size': expected WxH, two whole numbers from 1 to 99999"
                + " (e.g. 480x800), not 'big' (see --help)"), run.stderr().lines().filter(l -> l.startsWith("orvik:"))
                .toList(), run.all());
        assertTrue(run.stderr().endsWith("(see --help)\n"), run.all());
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
