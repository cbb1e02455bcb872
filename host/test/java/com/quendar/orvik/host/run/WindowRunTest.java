package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static com.quendar.orvik.host.run.ScreenImages.assertTriangleCentredOnGrey;

import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.run.ScreenImages.Rect;
import com.google.gson.JsonObject;
import java.awt.image.BufferedImage;
import java.io.BufferedReader;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.function.Predicate;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.MethodOrderer.OrderAnnotation;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestInstance;
import org.junit.jupiter.api.TestMethodOrder;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * --window as a person sees it, on an Xvfb this test starts on a display of
 * its own and stops by pid. The window's pixels are read off the X screen; it
 * is resized with xdotool, and closed with the WM_DELETE_WINDOW message a
 * window manager's close button sends. Every host runs with -Xcheck:jni.
 * The first three tests share one run: shown, dragged to another size, closed.
 */
@TestInstance(TestInstance.Lifecycle.PER_CLASS)
@TestMethodOrder(OrderAnnotation.class)
class WindowRunTest {
    private static final Size FIRST = new Size(360, 480);
    private static final Size DRAGGED_TO = new Size(600, 300);
    private static final long WAIT_SECONDS = 60;
    private static final Pattern CANVAS = Pattern.compile("orvik: window (0x\\p{XDigit}+) ");

    @TempDir
    static Path dir;
    private Xvfb screen;
    private Host watched;
    private String watchedTopLevel;

    record Run(int exit, String stdout, String stderr) {
        String all() {
            return "exit " + exit + "\n--- stdout:\n" + stdout + "--- stderr:\n" + stderr;
        }
    }

    /** An X server with no screen, on the first display number free, stopped by its pid. */
    static final class Xvfb {
        final Process process;
        final String display;

        Xvfb(Path dir, String screen) throws Exception {
            // -displayfd: Xvfb picks a free display number and writes it to stdout once it serves it.
            process = new ProcessBuilder("Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", screen)
                    .redirectError(Files.createTempFile(dir, "xvfb", ".txt").toFile()).start();
            BufferedReader out = new BufferedReader(new InputStreamReader(process.getInputStream(), StandardCharsets.UTF_8));
            String number = out.readLine();
            if (number == null) fail("Xvfb exited before it named a display (exit " + process.waitFor() + ")");
            display = ":" + number.trim();
        }

        void stop() throws InterruptedException {
            process.destroy();
            process.waitFor(10, TimeUnit.SECONDS);
        }
    }

    /** ./orvik with these arguments, started with SIGINT as a terminal gives it, whatever the test's is. */
    final class Host {
        final Process process;
        final Path out;
        final Path err;

        Host(Map<String, String> env, List<String> args) throws IOException {
            List<String> command = new ArrayList<>(List.of("perl", "-e",
                    "$SIG{INT} = 'DEFAULT'; exec @ARGV or die \"exec $ARGV[0]: $!\\n\"", System.getProperty("orvik.launcher")));
            command.addAll(args);
            ProcessBuilder builder = new ProcessBuilder(command);
            builder.environment().remove("DISPLAY");
            builder.environment().put("ORVIK_BUILD_DIR", System.getProperty("orvik.buildDir"));
            builder.environment().put("ORVIK_JAVA_OPTIONS", "-Xcheck:jni");
            builder.environment().putAll(env);
            out = Files.createTempFile(dir, "stdout", ".txt");
            err = Files.createTempFile(dir, "stderr", ".txt");
            process = builder.redirectOutput(out.toFile()).redirectError(err.toFile()).start();
        }

        String stdout() throws IOException {
            return Files.readString(out);
        }

        String stderr() throws IOException {
            return Files.readString(err);
        }

        /** Waits until stderr shows what is asked for; fails saying what was printed if the host ends first. */
        String awaitStderr(Predicate<String> wanted, String what) throws Exception {
            for (long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS); System.nanoTime() < end;) {
                String text = stderr();
                if (wanted.test(text)) return text;
                if (!process.isAlive()) fail("the host ended before " + what + ":\n" + finish().all());
                Thread.sleep(50);
            }
            process.destroyForcibly();
            return fail("no " + what + " within " + WAIT_SECONDS + " s:\n" + finish().all());
        }

        String canvasWindow() throws Exception {
            Matcher m = CANVAS.matcher(awaitStderr(s -> CANVAS.matcher(s).find(), "\"orvik: window\" line"));
            assertTrue(m.find());
            return m.group(1);
        }

        Run finish() throws Exception {
            if (!process.waitFor(WAIT_SECONDS, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                fail("the host did not exit within " + WAIT_SECONDS + " s:\n" + stdout() + "--- stderr:\n" + stderr());
            }
            Run run = new Run(process.exitValue(), stdout(), stderr());
            for (String line : (run.stdout() + run.stderr()).split("\n")) {
                assertFalse(line.contains("WARNING in native method"), "-Xcheck:jni warned: " + line + "\n" + run.all());
            }
            return run;
        }
    }

    private Host host(String display, String... args) throws IOException {
        return new Host(Map.of("DISPLAY", display), List.of(args));
    }

    /** An X client on the test's screen; returns its stdout and fails on a non-zero exit. */
    private String x(String... command) throws Exception {
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().put("DISPLAY", screen.display);
        Path err = Files.createTempFile(dir, "x", ".txt");
        Process process = builder.redirectError(err.toFile()).start();
        String out = new String(process.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        if (!process.waitFor(WAIT_SECONDS, TimeUnit.SECONDS) || process.exitValue() != 0) {
            fail(String.join(" ", command) + " failed: " + Files.readString(err));
        }
        return out;
    }

    @BeforeAll
    void startTheScreenAndAWindow() throws Exception {
        screen = new Xvfb(dir, "720x540x24");
        watched = host(screen.display, "--window", "--verify", "--size", FIRST.toString(), "--report",
                dir.resolve("watched.jsonl").toString());
        watchedTopLevel = topLevel(watched.canvasWindow());
    }

    @AfterAll
    void stopTheScreen() throws Exception {
        if (watched != null) watched.process.destroyForcibly().waitFor();
        if (screen != null) screen.stop();
    }

    @Test
    @Order(1)
    void theWindowShowsTheTriangleCentredOnGrey() throws Exception {
        // The title gains a frame rate once frames have been shown for a while.
        awaitTitle(watchedTopLevel, Pattern.compile("orvik " + FIRST + ", [0-9]+ frames/s"));
        String canvas = watched.canvasWindow();
        Rect where = geometry(canvas);
        assertEquals(FIRST, new Size(where.width(), where.height()), "the canvas's size on the screen");
        assertTriangleCentredOnGrey(screenshot("window-" + FIRST + ".png"), where);
    }

    @Test
    @Order(1)
    void theWindowIsNamedOrvikForWindowManagers() throws Exception {
        assertEquals("WM_CLASS(STRING) = \"orvik\", \"orvik\"", x("xprop", "-id", watchedTopLevel, "WM_CLASS").trim());
    }

    // A drag: the window takes a dozen sizes 20 ms apart; init waits for the last.
    @Test
    @Order(2)
    void aDragEndsInOneInitAtTheSizeItEndsAt() throws Exception {
        List<String> drag = new ArrayList<>(List.of("xdotool"));
        int steps = 12;
        for (int i = 1; i <= steps; i++) {
            int width = FIRST.width() + (DRAGGED_TO.width() - FIRST.width()) * i / steps;
            int height = FIRST.height() + (DRAGGED_TO.height() - FIRST.height()) * i / steps;
            drag.addAll(List.of("windowsize", watchedTopLevel, Integer.toString(width), Integer.toString(height), "sleep",
                    "0.02"));
        }
        x(drag.toArray(String[]::new));
        String init = "orvik: surface " + DRAGGED_TO + ": init(" + DRAGGED_TO.width() + ", " + DRAGGED_TO.height() + ")";
        // The init line comes before that init has logged its setup: wait for both.
        String setup = "setupGraphics(" + DRAGGED_TO.width() + ", " + DRAGGED_TO.height() + ")";
        String out = watched.awaitStderr(s -> s.contains(init) && s.contains(setup), "\"" + init + "\" and " + setup);
        assertEquals(1, out.lines().filter(l -> l.startsWith("orvik: surface ")).count(), "inits after the drag:\n" + out);
        assertEquals(2, out.lines().filter(l -> l.contains("setupGraphics(")).count(), "setupGraphics calls:\n" + out);

        Rect where = geometry(watched.canvasWindow());
        assertEquals(DRAGGED_TO, new Size(where.width(), where.height()), "the canvas's size after the drag");
        awaitTitle(watchedTopLevel, Pattern.compile("orvik " + DRAGGED_TO + ", [0-9]+ frames/s"));
        // The screen may still show the frame drawn before that init: look until the next one is there.
        for (long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS);;) {
            try {
                assertTriangleCentredOnGrey(screenshot("window-" + DRAGGED_TO + ".png"), where);
                return;
            } catch (AssertionError notYet) {
                if (System.nanoTime() > end) throw notYet;
            }
            Thread.sleep(100);
        }
    }

    @Test
    @Order(3)
    void theCloseButtonEndsTheRunWithTheSummaryAndExitZero() throws Exception {
        if (!watched.process.isAlive()) fail("the host ended before it was closed:\n" + watched.finish().all());
        x(System.getenv("ORVIK_CLOSE_WINDOW"), watchedTopLevel);
        Run run = watched.finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: GL errors logged: 0\n"), run.all());
        assertTrue(Pattern.compile("orvik: verdict: PASS, [0-9]+ frames checked, (not )?every pixel within each 8 frames; [0-9]+"
                + " unchecked, drawn while the window was resized, or at a size past the GL's"
                + " viewport\n").matcher(run.stdout()).find(),
                run.all());

        List<String> report = Files.readAllLines(dir.resolve("watched.jsonl"));
        assertTrue(report.get(0).startsWith("{\"event\":\"setup\",\"surface\":\"window 0x"), report.get(0));
        assertTrue(report.get(0).contains("\"width\":360,\"height\":480,"), report.get(0));
        assertEquals(1, report.stream().filter(l -> l.startsWith("{\"event\":\"resize\",")
                && l.endsWith("\"width\":600,\"height\":300}")).count(), "resize events");
        assertEquals(0, report.stream().filter(l -> l.contains("\"verdict\":\"fail\"")).count(), "failed frames");
        String summary = report.get(report.size() - 1);
        assertTrue(summary.startsWith("{\"event\":\"summary\",") && summary.contains("\"verdict\":\"pass\""), summary);
    }

    @Test
    @Order(4)
    void ctrlCEndsTheRunWithTheSummaryAndExit130() throws Exception {
        Host run = host(screen.display, "--window", "--size", "240x200", "--no-verify");
        awaitTitle(topLevel(run.canvasWindow()), Pattern.compile("frames/s"));
        assertEquals(0, new ProcessBuilder("kill", "-INT", Long.toString(run.process.pid())).start().waitFor(), "kill -INT");
        Run done = run.finish();
        assertEquals(ExitCode.INTERRUPTED, done.exit(), done.all());
        assertTrue(HostProcess.FRAMES_LINE.matcher(done.stdout()).find(), done.all());
        assertTrue(Pattern.compile("orvik: verdict: interrupted by SIGINT after [1-9][0-9]* frames?\n$")
                .matcher(done.stdout()).find(), done.all());
    }

    // The PNGs are read back before the swap: frame 1 is on grey 3 and frame 101 on black.
    @Test
    @Order(5)
    void framesNEndsTheRunAndReadsBackEachFrameBeforeItIsShown() throws Exception {
        Path report = dir.resolve("frames.jsonl");
        Run run = host(screen.display, "--window", "--verify", "--frames", "120", "--fps", "200", "--size", "200x160",
                "--png", "1,101", "--out", dir.toString(), "--report", report.toString()).finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 120 frames checked, every pixel within each 8 frames\n"),
                run.all());
        BufferedImage first = ImageIO.read(dir.resolve("frame-0001.png").toFile());
        assertEquals(new Size(200, 160), new Size(first.getWidth(), first.getHeight()), "frame 1's PNG");
        assertEquals(Argb.format(Argb.grey(3)), Argb.format(first.getRGB(2, 2)), "frame 1 at (2, 2)");
        assertEquals(Argb.format(Argb.GREEN), Argb.format(first.getRGB(100, 93)), "frame 1 at the centroid (100, 93)");
        BufferedImage black = ImageIO.read(dir.resolve("frame-0101.png").toFile());
        assertEquals(Argb.format(Argb.BLACK), Argb.format(black.getRGB(197, 157)), "frame 101 at (197, 157)");

        String summary = Files.readAllLines(report).stream().filter(l -> l.startsWith("{\"event\":\"summary\""))
                .findFirst().orElseThrow();
        Matcher fps = Pattern.compile("\"frames_per_second\":([0-9.E]+)").matcher(summary);
        assertTrue(fps.find(), summary);
        assertTrue(Double.parseDouble(fps.group(1)) <= 200.5, "--fps 200 ran faster: " + summary);
    }

    // The window is made on the visual of the config named; a depth-24 screen has none for 565.
    @Test
    @Order(5)
    void aConfigByNameDrawsTheWindowAndOneTheScreenHasNoVisualForIsExitThree() throws Exception {
        Run run = host(screen.display, "--window", "--config", "rgb888d24s8ms0", "--frames", "24", "--size",
                "200x160").finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stderr().contains(" on EGL's X11 platform, EGL 1.5 (Mesa Project), config RGB 888, depth 24,"
                + " stencil 8\n") && run.stdout().contains("orvik: verdict: PASS"), run.all());
        Run none = host(screen.display, "--window", "--config", "rgb565d16s0ms0", "--frames", "3").finish();
        assertEquals(ExitCode.SETUP, none.exit(), none.all());
        assertTrue(none.stderr().startsWith("orvik: --config rgb565d16s0ms0: this GL has no such EGL config for GL ES"
                + " 2.0 windows; the nearest: rgb888d16s0ms0, "), none.all());
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "no DISPLAY | | orvik: --window needs an X display, and DISPLAY is not set",
        "no X server | :none | Can't connect to X11 window server using ':",
        "no driver for EGL on X11 | screen | orvik: eglInitialize failed: EGL_NOT_INITIALIZED"})
    @Order(6)
    void withoutAUsableDisplayTheHostExitsThreeSayingWhy(String what, String display, String message) throws Exception {
        Map<String, String> env = display == null ? Map.of()
                : display.equals(":none") ? Map.of("DISPLAY", unusedDisplay())
                : Map.of("DISPLAY", screen.display, "LIBGL_DRIVERS_PATH", dir.resolve("no-drivers").toString());
        Run run = new Host(env, List.of("--window", "--frames", "3")).finish();
        assertEquals(ExitCode.SETUP, run.exit(), run.all());
        assertTrue(run.stderr().contains(message), "stderr should contain \"" + message + "\":\n" + run.all());
        assertFalse(HostProcess.FRAMES_LINE.matcher(run.stdout()).find(), "frames ran:\n" + run.all());
    }

    // Beyond GL_MAX_VIEWPORT_DIMS the GL would clamp the viewport and draw the frames at another size.
    @Test
    @Order(7)
    void aSizeTheGlCannotDrawExitsTwoNamingTheLimit() throws Exception {
        Run run = host(screen.display, "--window", "--size", "20000x100", "--frames", "3").finish();
        assertEquals(ExitCode.USAGE, run.exit(), run.all());
        assertTrue(Pattern.compile("orvik: --size 20000x100: this GL's viewport is at most [0-9]+x[0-9]+"
                + " \\(GL_MAX_VIEWPORT_DIMS\\)\n").matcher(run.stderr()).matches(), run.all());
        assertFalse(HostProcess.FRAMES_LINE.matcher(run.stdout()).find(), "frames ran:\n" + run.all());
    }

    // In a window, rotate and resize ask AWT for the canvas's new size and wait for the surface to take it;
    // surface and pause/resume make the EGL surface and context anew on the same window. From 240x320 the
    // first resize asks for the size the rotation gave, and the rotation back must still be taken.
    @Test
    @Order(8)
    void theStandardLifecyclePlaysInAWindowWithEveryFrameVerified() throws Exception {
        Run run = host(screen.display, "--window", "--size", "240x320", "--lifecycle", "standard", "--verify",
                "--quiet").finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 192 frames checked, 10 paused, every pixel within each"
                + " 8 frames\n"), run.all());
        assertTrue(run.stdout().contains("orvik: lifecycle: 10 events (rotate 2, resize 2, surface 2, pause 2,"
                + " resume 2); after each, at most 1 program and 2 shaders alive;"), run.all());
    }

    // A new size before every frame, each followed by init: one program at the end, not one per resize. Kept
    // small here, since llvmpipe compiles each new program on its first frame; 10,000 resizes ran by hand.
    @Test
    @Order(9)
    void aStormOfResizesLeavesOneProgram() throws Exception {
        Run run = host(screen.display, "--window", "--size", "200x160", "--lifecycle", "storm:200", "--verify",
                "--quiet").finish();
        assertEquals(ExitCode.OK, run.exit(), run.all());
        // Each frame's init starts the reads over: no 8 frames in a row of one size.
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 201 frames checked, not every pixel within each 8"
                + " frames"), run.all());
        assertTrue(run.stdout().contains("orvik: lifecycle: 200 events (resize 200); after each, at most 1 program"
                + " and 2 shaders alive;"), run.all());
    }

    // Another client destroys the window, as xdotool windowclose or xkill do.
    @Test
    @Order(10)
    void aWindowDestroyedByAnotherClientEndsTheRunSayingSo() throws Exception {
        Path report = dir.resolve("destroyed.jsonl");
        Host run = host(screen.display, "--window", "--verify", "--size", "240x200", "--report", report.toString());
        String top = topLevel(run.canvasWindow());
        awaitTitle(top, Pattern.compile("frames/s"));
        x("xdotool", "windowclose", top);
        assertEndedByLoss(run.finish(), report, "the window was destroyed by another client");
    }

    // The X server goes away under the run: one of the test's own, stopped by its pid.
    @Test
    @Order(11)
    void anXServerThatGoesAwayEndsTheRunSayingSo() throws Exception {
        Xvfb own = new Xvfb(dir, "640x480x24");
        Path report = dir.resolve("server-lost.jsonl");
        Host run;
        try {
            run = host(own.display, "--window", "--verify", "--size", "240x200", "--report", report.toString());
            run.canvasWindow();
            run.awaitStderr(s -> s.contains("setupGraphics(240, 200)"), "init's setupGraphics line");
        } finally {
            own.stop();
        }
        assertEndedByLoss(run.finish(), report, "the connection to the X server " + own.display + " was lost");
    }

    // llvmpipe draws viewports of at most 16384 pixels a side and clamps a
    // larger one: such frames are not the surface's size, and not checked.
    @Test
    @Order(12)
    void aWindowPastTheViewportLimitIsDrawnUncheckedNotFailed() throws Exception {
        Path report = dir.resolve("past-viewport.jsonl");
        Host run = host(screen.display, "--window", "--verify", "--size", "200x100", "--report", report.toString());
        String top = topLevel(run.canvasWindow());
        awaitTitle(top, Pattern.compile("frames/s"));
        x("xdotool", "windowsize", top, "16500", "80");
        run.awaitStderr(s -> s.contains("orvik: surface 16500x80: init(16500, 80)"), "init at 16500x80");
        String reason = "16500x80 is past this GL's viewport of at most ";
        run.awaitStderr(s -> text(report).contains(reason), "a frame unchecked for its size");
        x(System.getenv("ORVIK_CLOSE_WINDOW"), top);
        Run done = run.finish();
        assertEquals(ExitCode.OK, done.exit(), done.all());
        assertTrue(done.stdout().contains("orvik: verdict: PASS, "), done.all());
        List<JsonObject> events = HostProcess.reportEvents(report);
        assertTrue(events.stream().noneMatch(e -> e.has("verdict") && e.get("verdict").getAsString().equals("fail")),
                "a frame was failed");
    }

    private static String text(Path file) {
        try {
            return Files.readString(file);
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    @Test
    @Order(13)
    void aFullscreenWindowCoversTheScreenAndInitTakesItsSize() throws Exception {
        Host run = host(screen.display, "--window", "--fullscreen", "--verify");
        String canvas = run.canvasWindow();
        awaitTitle(topLevel(canvas), Pattern.compile("frames/s"));
        Rect where = geometry(canvas);
        assertEquals(new Rect(0, 0, 720, 540), where, "the canvas on the screen");
        assertTriangleCentredOnGrey(screenshot("window-fullscreen.png"), where);
        assertEquals(0, new ProcessBuilder("kill", "-INT", Long.toString(run.process.pid())).start().waitFor(), "kill -INT");
        Run done = run.finish();
        assertEquals(ExitCode.INTERRUPTED, done.exit(), done.all());
        assertTrue(done.stderr().contains("setupGraphics(720, 540)"), done.all());
        assertTrue(done.stdout().contains("orvik: verdict: interrupted by SIGINT after "), done.all());
    }

    private static void assertEndedByLoss(Run run, Path report, String why) throws IOException {
        assertEquals(ExitCode.WINDOW_LOST, run.exit(), run.all());
        assertEquals(1, run.stderr().lines().filter(l -> l.equals("orvik: interrupted: " + why)).count(),
                "one line saying why:\n" + run.all());
        assertTrue(HostProcess.FRAMES_LINE.matcher(run.stdout()).find(), "no summary:\n" + run.all());
        assertTrue(run.stdout().contains("orvik: verdict: interrupted: " + why + " after "), run.all());
        List<JsonObject> events = HostProcess.reportEvents(report);
        JsonObject summary = events.get(events.size() - 1);
        assertEquals("interrupted", summary.get("verdict").getAsString(), summary.toString());
        assertTrue(events.stream().noneMatch(e -> e.has("verdict") && e.get("verdict").getAsString().equals("fail")),
                "a frame was failed:\n" + events);
    }

    private static String unusedDisplay() {
        for (int n = 200;; n++) {
            if (!Files.exists(Path.of("/tmp/.X11-unix/X" + n)) && !Files.exists(Path.of("/tmp/.X" + n + "-lock"))) {
                return ":" + n;
            }
        }
    }

    // The window whose parent is the root: the frame that a window manager would decorate.
    private String topLevel(String window) throws Exception {
        Pattern root = Pattern.compile("Root window id: (0x\\p{XDigit}+)");
        Pattern parent = Pattern.compile("Parent window id: (0x\\p{XDigit}+)");
        for (String w = window;;) {
            String info = x("xwininfo", "-children", "-id", w);
            Matcher r = root.matcher(info);
            Matcher p = parent.matcher(info);
            assertTrue(r.find() && p.find(), info);
            if (p.group(1).equals(r.group(1))) return w;
            w = p.group(1);
        }
    }

    private Rect geometry(String window) throws Exception {
        String info = x("xwininfo", "-id", window);
        return new Rect(field(info, "Absolute upper-left X"), field(info, "Absolute upper-left Y"), field(info, "Width"),
                field(info, "Height"));
    }

    private static int field(String info, String name) {
        Matcher m = Pattern.compile(name + ":\\s+(-?[0-9]+)").matcher(info);
        assertTrue(m.find(), "xwininfo gave no " + name + ":\n" + info);
        return Integer.parseInt(m.group(1));
    }

    private void awaitTitle(String window, Pattern wanted) throws Exception {
        String title = "";
        for (long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS); System.nanoTime() < end;) {
            title = x("xdotool", "getwindowname", window).trim();
            if (wanted.matcher(title).find()) return;
            Thread.sleep(100);
        }
        fail("the title never matched " + wanted + "; last: \"" + title + "\"");
    }

    // The whole X screen, kept beside the build for a person to look at.
    private BufferedImage screenshot(String name) throws Exception {
        Path file = dir.resolve(name);
        x("import", "-window", "root", "PNG24:" + file);
        String keep = System.getenv("ORVIK_SCREENSHOTS");
        if (keep != null) {
            Files.createDirectories(Path.of(keep));
            Files.copy(file, Path.of(keep, name), StandardCopyOption.REPLACE_EXISTING);
        }
        return ImageIO.read(file.toFile());
    }

}
