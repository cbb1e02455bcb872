package com.quendar.orvik.host.run;

import static com.quendar.orvik.host.run.ScreenImages.assertTriangleCentredOnGrey;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.google.gson.JsonObject;
import com.quendar.orvik.host.run.ScreenImages.Rect;
import com.quendar.orvik.host.stack.GlStacks;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.GlStack;
import java.awt.image.BufferedImage;
import java.io.BufferedReader;
import java.io.File;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * --wayland on a headless weston: the CTest fixture's (XDG_RUNTIME_DIR and
 * WAYLAND_DISPLAY name it; started with --debug, so weston-screenshooter may
 * capture its output), and for a compositor that goes idle or away, one this
 * test starts itself and stops by pid. Every host runs with -Xcheck:jni.
 */
class WaylandRunTest {
    private static final long WAIT_SECONDS = 60;
    /** The fixture's output, which a fullscreen window covers. */
    private static final Rect OUTPUT = new Rect(0, 0, 640, 480);

    @TempDir
    Path dir;

    static Stream<String> stacks() {
        return GlStacks.names().stream();
    }

    // Every stack that is here either draws to the compositor, each frame
    // verified, or is refused before any frame with the reason stacks.json gives.
    @ParameterizedTest
    @MethodSource("stacks")
    void eachStackPassesOrIsRefusedWithItsReason(String name) throws Exception {
        GlStack stack = GlStacks.named(name).orElseThrow();
        assumeTrue(GlStacks.missingPackages(stack).isEmpty(), () -> name + " is not installed");
        Path report = dir.resolve("run.jsonl");
        HostProcess.Run run = HostProcess.run(dir, "--gl", name, "--wayland", "--verify", "--frames", "40", "--size",
                "320x240", "--report", report.toString());
        if (stack.noWayland() != null) {
            assertEquals(ExitCode.SETUP, run.exit(), run.all());
            assertEquals(List.of("orvik: --gl " + name + " --wayland: not possible: " + stack.noWayland()),
                    run.stderr().lines().toList(), run.all());
            return;
        }
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 40 frames checked, every pixel within each 8 frames"), run.all());
        JsonObject setup = HostProcess.reportEvents(report).get(0);
        assertTrue(setup.toString().contains("xdg-shell toplevel 320x240 on " + System.getenv("WAYLAND_DISPLAY")),
                setup.toString());
    }

    // --fps leaves the pace to the host: an output that has gone to sleep,
    // calling no frame back, does not stop it.
    // --gl all on a compositor: the stacks that cannot draw there are left out of it, not failed.
    @Test
    void allRunsTheStacksThatCanDrawToTheCompositorAndNamesTheOthers() throws Exception {
        HostProcess.Run run = HostProcess.run(dir, "--gl", "all", "--wayland", "--frames", "3", "--quiet", "--size",
                "64x64", "--out", dir.resolve("out").toString());
        for (GlStack stack : GlStacks.all()) {
            if (!GlStacks.missingPackages(stack).isEmpty()) continue;
            String ending = stack.noWayland() != null ? "  not on Wayland" : "  PASS";
            assertTrue(run.stdout().lines().anyMatch(l -> l.startsWith(stack.name() + " ") && l.endsWith(ending)),
                    stack.name() + " should end with" + ending + ":\n" + run.all());
        }
        assertTrue(run.exit() == ExitCode.OK || run.exit() == ExitCode.SETUP && run.stderr().contains("not installed"),
                run.all());
    }

    @Test
    void withFpsNoFrameCallbackIsWaitedFor() throws Exception {
        try (Weston weston = new Weston(dir, "orvik-asleep", "--idle-time=1")) {
            HostProcess.Run run = weston.host(dir.resolve("fps.jsonl"), "--fps", "30", "--frames", "120").finish();
            assertEquals(ExitCode.OK, run.exit(), run.all());
            assertTrue(run.stdout().contains("orvik: verdict: PASS, 120 frames checked, every pixel within each 8 frames"), run.all());
        }
    }

    // The compositor's configs: one by name draws, and the list marks the window configs.
    @Test
    void aConfigByNameDrawsOnTheCompositorAndTheListIsItsDisplays() throws Exception {
        HostProcess.Run run = HostProcess.run(dir, "--wayland", "--config", "rgba8888d24s8ms0", "--frames", "24",
                "--size", "160x120", "--quiet");
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS"), run.all());
        HostProcess.Run list = HostProcess.run(dir, "--wayland", "--config", "list");
        assertEquals(ExitCode.OK, list.exit(), list.all());
        assertTrue(list.stdout().contains("\n* rgba8888d24s8ms0 ") && list.stdout().contains("*: a wayland run draws"),
                list.all());
    }

    @Test
    void theStandardLifecyclePlaysWithEveryFrameVerified() throws Exception {
        Path report = dir.resolve("lifecycle.jsonl");
        HostProcess.Run run = HostProcess.run(dir, "--wayland", "--verify", "--lifecycle", "standard", "--size",
                "240x320", "--quiet", "--report", report.toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS"), run.all());
        assertEquals(10, HostProcess.reportEvents(report).stream().filter(HostProcess.event("lifecycle")).count(),
                run.all());
    }

    // The compositor's own capture, not the host's readback: what a person sees.
    @Test
    void aFullscreenWindowShowsTheOraclesFrameOnTheWholeOutput() throws Exception {
        Path report = dir.resolve("fullscreen.jsonl");
        HostProcess host = new HostProcess(dir, Map.of(), List.of(), null, List.of("--wayland", "--fullscreen",
                "--verify", "--report", report.toString()));
        host.awaitFrame(report, 20);
        BufferedImage screen = screenshot("wayland-fullscreen.png");
        host.signal("INT");
        HostProcess.Run run = host.finish();
        assertEquals(ExitCode.INTERRUPTED, run.exit(), run.all());
        assertTrue(run.stderr().contains("orvik: fullscreen xdg-shell toplevel " + OUTPUT.width() + "x"
                + OUTPUT.height()), "init is given the output's size:\n" + run.all());
        assertEquals(OUTPUT.width(), screen.getWidth());
        assertEquals(OUTPUT.height(), screen.getHeight());
        assertTriangleCentredOnGrey(screen, OUTPUT);
    }

    // A drag on a desktop: configures of a dozen sizes 20 ms apart, then the
    // close button. weston sends neither to a headless client; a relay
    // between the host and the fixture's weston adds them.
    @Test
    void configuresEndInOneInitAtTheLastSizeAndACloseEndsTheRunWithExitZero() throws Exception {
        String socket = "orvik-relay-" + ProcessHandle.current().pid();
        Path runtime = Path.of(System.getenv("XDG_RUNTIME_DIR"));
        Process relay = new ProcessBuilder(System.getenv("ORVIK_WAYLAND_RELAY"), runtime.toString(), socket,
                System.getenv("WAYLAND_DISPLAY")).redirectError(dir.resolve("relay.txt").toFile()).start();
        try {
            BufferedReader said = new BufferedReader(new InputStreamReader(relay.getInputStream(),
                    StandardCharsets.UTF_8));
            Writer tell = new OutputStreamWriter(relay.getOutputStream(), StandardCharsets.UTF_8);
            assertEquals("ready", said.readLine(), () -> "the relay: " + read(dir.resolve("relay.txt")));
            Path report = dir.resolve("relayed.jsonl");
            HostProcess host = new HostProcess(dir, Map.of("WAYLAND_DISPLAY", socket), List.of(), null,
                    List.of("--wayland", "--verify", "--size", "200x160", "--report", report.toString()));
            host.awaitFrame(report, 5);
            for (int i = 1; i <= 12; i++) {
                tell.write("configure " + (200 + 10 * i) + " " + (160 + 5 * i) + "\n");
                tell.flush();
                assertEquals("sent", said.readLine(), () -> "the relay: " + read(dir.resolve("relay.txt")));
                Thread.sleep(20);
            }
            host.await(() -> Files.readString(report).contains("\"event\":\"resize\""), "init at the new size");
            int resized = HostProcess.reportEvents(report).stream().filter(HostProcess.event("resize")).findFirst()
                    .orElseThrow().get("frame").getAsInt();
            host.awaitFrame(report, resized + 10);
            tell.write("close\n");
            tell.flush();
            HostProcess.Run run = host.finish();
            assertEquals(ExitCode.OK, run.exit(), run.all());
            assertTrue(run.stdout().contains("orvik: verdict: PASS"), run.all());
            assertEquals(List.of("orvik: surface 320x220: init(320, 220)"),
                    run.stderr().lines().filter(l -> l.startsWith("orvik: surface ")).toList(), run.all());
            List<JsonObject> events = HostProcess.reportEvents(report);
            assertEquals(1, events.stream().filter(HostProcess.event("resize")).count(), run.all());
            assertTrue(events.stream().filter(HostProcess.event("frame"))
                    .filter(e -> e.get("frame").getAsInt() > resized)
                    .allMatch(e -> e.get("verdict").getAsString().equals("pass")),
                    "every frame after the init is checked and passes:\n" + events);
            assertEquals("pass", events.get(events.size() - 1).get("verdict").getAsString(), run.all());
        } finally {
            relay.destroy();
            relay.waitFor(10, TimeUnit.SECONDS);
            Files.deleteIfExists(runtime.resolve(socket));
        }
    }

    private static String read(Path file) {
        try {
            return Files.readString(file);
        } catch (IOException e) {
            return e.toString();
        }
    }

    @Test
    void withNoCompositorTheHostExitsThreeSayingWhere() throws Exception {
        HostProcess.Run run = new HostProcess(dir, Map.of("WAYLAND_DISPLAY", "orvik-nobody"), List.of(), null,
                List.of("--wayland", "--frames", "1")).finish();
        assertEquals(ExitCode.SETUP, run.exit(), run.all());
        assertEquals(List.of("orvik: no Wayland compositor: no socket " + System.getenv("XDG_RUNTIME_DIR")
                + "/orvik-nobody (WAYLAND_DISPLAY=orvik-nobody); start a compositor, e.g."
                + " `weston --backend=headless-backend.so`, or set WAYLAND_DISPLAY to a running one's socket"),
                run.stderr().lines().toList(), run.all());
    }

    // Once weston idles, its output sleeps and calls no frame back.
    @Test
    void aCompositorThatStopsCallingFramesBackEndsTheRunSayingSo() throws Exception {
        try (Weston weston = new Weston(dir, "orvik-idle", "--idle-time=1")) {
            Path report = dir.resolve("idle.jsonl");
            HostProcess.Run run = weston.host(report).finish();
            assertEndedByLoss(run, report, "the compositor orvik-idle sent no frame callback within 5 s (an output"
                    + " idle, off or gone)");
        }
    }

    @Test
    void aCompositorThatGoesAwayEndsTheRunSayingSo() throws Exception {
        try (Weston weston = new Weston(dir, "orvik-gone", "--idle-time=0")) {
            Path report = dir.resolve("gone.jsonl");
            HostProcess host = weston.host(report);
            host.awaitFrame(report, 10);
            weston.process.destroyForcibly().waitFor();
            assertEndedByLoss(host.finish(), report, "the connection to the compositor orvik-gone was lost");
        }
    }

    // --quiet: the line saying why is all there is on stderr.
    private static void assertEndedByLoss(HostProcess.Run run, Path report, String why) throws IOException {
        assertEquals(ExitCode.WINDOW_LOST, run.exit(), run.all());
        assertEquals(List.of("orvik: interrupted: " + why), run.stderr().lines().toList(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: interrupted: " + why + " after "), run.all());
        List<JsonObject> events = HostProcess.reportEvents(report);
        assertEquals("interrupted", events.get(events.size() - 1).get("verdict").getAsString(), run.all());
    }

    // weston-screenshooter writes the output into its working folder, named for the time.
    private BufferedImage screenshot(String name) throws Exception {
        Path shots = Files.createTempDirectory(dir, "shot");
        Process shooter = new ProcessBuilder("weston-screenshooter").directory(shots.toFile())
                .redirectErrorStream(true).redirectOutput(dir.resolve("screenshooter.txt").toFile()).start();
        assertTrue(shooter.waitFor(WAIT_SECONDS, TimeUnit.SECONDS) && shooter.exitValue() == 0,
                "weston-screenshooter failed: " + Files.readString(dir.resolve("screenshooter.txt")));
        Path shot;
        try (Stream<Path> files = Files.list(shots)) {
            shot = files.filter(f -> f.getFileName().toString().endsWith(".png")).findFirst()
                    .orElseThrow(() -> new AssertionError("weston-screenshooter wrote no PNG"));
        }
        String keep = System.getenv("ORVIK_SCREENSHOTS");
        if (keep != null) {
            Files.createDirectories(Path.of(keep));
            Files.copy(shot, Path.of(keep, name), StandardCopyOption.REPLACE_EXISTING);
        }
        return ImageIO.read(shot.toFile());
    }

    /** A headless weston of the test's own, in a runtime folder of its own, stopped by its pid. */
    private static final class Weston implements AutoCloseable {
        final Process process;
        final Path runtime;
        final String socket;

        Weston(Path dir, String socket, String idle) throws Exception {
            this.socket = socket;
            runtime = Files.createTempDirectory(dir, "runtime"); // mode 700
            File log = dir.resolve(socket + ".log").toFile();
            ProcessBuilder builder = new ProcessBuilder("setsid", "weston", "--backend=headless-backend.so",
                    "--use-pixman", idle, "--socket=" + socket, "--width=320", "--height=240")
                    .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null"))).redirectErrorStream(true)
                    .redirectOutput(log);
            builder.environment().put("XDG_RUNTIME_DIR", runtime.toString());
            process = builder.start();
            Path path = runtime.resolve(socket);
            for (long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(WAIT_SECONDS); !Files.exists(path);) {
                if (!process.isAlive() || System.nanoTime() > end) {
                    fail("weston did not serve " + path + ":\n" + Files.readString(log.toPath()));
                }
                Thread.sleep(20);
            }
        }

        HostProcess host(Path report, String... more) throws IOException {
            List<String> args = new ArrayList<>(List.of("--wayland", "--verify", "--size", "160x120", "--quiet",
                    "--report", report.toString()));
            args.addAll(List.of(more));
            return new HostProcess(report.getParent(), Map.of("XDG_RUNTIME_DIR", runtime.toString(),
                    "WAYLAND_DISPLAY", socket), List.of(), null, args);
        }

        @Override
        public void close() {
            process.destroy();
            try {
                if (!process.waitFor(10, TimeUnit.SECONDS)) process.destroyForcibly();
            } catch (InterruptedException e) {
                process.destroyForcibly();
                Thread.currentThread().interrupt();
            }
        }
    }
}
