package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import com.google.gson.JsonObject;
import com.quendar.orvik.host.values.ExitCode;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Map;
import java.util.Random;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * Runs that end badly: killed by a signal, writing to a full disk or a lost
 * stdout, or given a program the real GL cannot build. Each ends with whole
 * files, a report every line of which parses, and an exit code that says so.
 */
class RunFaultsTest {
    private static final String SIZE = "240x400";

    @TempDir
    Path dir;

    // SIGKILL gives the host no chance to finish: only the files already
    // renamed into place are there, with at most one hidden temporary beside.
    @ParameterizedTest(name = "SIG{0}")
    @ValueSource(strings = {"KILL", "TERM", "INT"})
    void aRunKilledAtARandomFrameLeavesWholePngsAndAReportThatParses(String signal) throws Exception {
        long seed = System.nanoTime();
        int frame = 2 + new Random(seed).nextInt(30);
        String context = "SIG" + signal + " after frame " + frame + " (seed " + seed + ")";
        Path out = dir.resolve("out");
        Path report = out.resolve("report.jsonl");
        HostProcess host = new HostProcess(dir, Map.of(), List.of(), null, List.of("--size", SIZE, "--verify",
                "--frames", "100000", "--png-every", "1", "--out", out.toString(), "--report", report.toString()));
        host.awaitFrame(report, frame);
        host.signal(signal);
        HostProcess.Run run = host.finish();

        int expected = switch (signal) {
            case "KILL" -> 128 + 9;
            case "TERM" -> ExitCode.TERMINATED;
            default -> ExitCode.INTERRUPTED;
        };
        assertEquals(expected, run.exit(), context + "\n" + run.all());
        for (Path png : files(out, "frame-*.png")) {
            BufferedImage image = ImageIO.read(png.toFile());
            assertNotNull(image, context + ": " + png.getFileName() + " does not decode (" + Files.size(png) + " bytes)");
            assertEquals(SIZE, image.getWidth() + "x" + image.getHeight(), context + ": " + png.getFileName());
        }
        List<Path> others = files(out, "*").stream().filter(f -> !f.getFileName().toString().matches(
                "frame-[0-9]+\\.png|report\\.jsonl")).collect(Collectors.toList());
        if (signal.equals("KILL")) {
            assertTrue(others.size() <= 1 && others.stream().allMatch(f -> f.getFileName().toString().startsWith(".")),
                    context + ": files beside the PNGs: " + others);
        } else {
            assertEquals(List.of(), others, context + ": files beside the PNGs");
        }

        List<JsonObject> events = HostProcess.reportEvents(report);
        assertTrue(events.stream().filter(HostProcess.event("frame")).count() >= frame, context + ": frame events");
        if (signal.equals("KILL")) return;
        JsonObject summary = events.get(events.size() - 1);
        assertEquals("summary", summary.get("event").getAsString(), context + ": the report's last event " + summary);
        assertEquals("interrupted", summary.get("verdict").getAsString(), context + ": " + summary);
        assertTrue(summary.get("reason").getAsString().contains("SIG" + signal), context + ": " + summary);
        assertTrue(run.stdout().contains("orvik: verdict: interrupted by SIG" + signal), context + "\n" + run.all());
        assertTrue(HostProcess.FRAMES_LINE.matcher(run.stdout()).find(), context + ": no summary\n" + run.all());
    }

    @ParameterizedTest(name = "{0}")
    @ValueSource(strings = {"the report", "the standard output"})
    void aFullDeviceFailsTheRunNamingTheFileAndTheCause(String what) throws Exception {
        File full = new File("/dev/full");
        boolean report = what.equals("the report");
        HostProcess.Run run = new HostProcess(dir, Map.of(), List.of(), report ? null : full,
                report ? List.of("--verify", "--report", full.getPath()) : List.of("--verify", "--quiet")).finish();
        assertWriteFailed(run, report ? "/dev/full" : "the standard output");
    }

    // The tmpfs is mounted in a mount namespace of the run's own, which goes
    // with it; what the run left there is listed before it goes.
    @ParameterizedTest(name = "{0} on a full tmpfs")
    @CsvSource(delimiter = '|', value = {
        "PNGs   | --png-every 1 --out MOUNT | MOUNT/frame-",
        "report | --report MOUNT/report.jsonl | MOUNT/report.jsonl"})
    void aFullDiskFailsTheRunAndLeavesNoEmptyFile(String what, String args, String named) throws Exception {
        assumeTrue("root".equals(System.getProperty("user.name")), "mounting a tmpfs needs root; this test runs as "
                + System.getProperty("user.name"));
        Path mount = Files.createDirectory(dir.resolve("small"));
        Path listing = dir.resolve("listing.txt");
        String script = "mount -t tmpfs -o size=64k tmpfs \"$0\" || exit 77; \"$@\"; rc=$?;"
                + " find \"$0\" -type f -printf '%s %f\\n' > " + listing + "; exit $rc";
        List<String> argv = Stream.concat(Stream.of("--size", SIZE, "--verify", "--frames", "5000"),
                Stream.of(args.replace("MOUNT", mount.toString()).split(" "))).collect(Collectors.toList());
        HostProcess.Run run = new HostProcess(dir, Map.of(), List.of("unshare", "-m", "sh", "-c", script,
                mount.toString()), null, argv).finish();
        assumeTrue(run.exit() != 77, "no tmpfs could be mounted in a mount namespace of its own:\n" + run.all());
        assertWriteFailed(run, named.replace("MOUNT", mount.toString()));
        String left = Files.readString(listing);
        assertFalse(left.lines().anyMatch(l -> l.startsWith("0 ")), "empty files left on the tmpfs:\n" + left);
    }

    private static void assertWriteFailed(HostProcess.Run run, String file) {
        assertEquals(ExitCode.OUTPUT, run.exit(), run.all());
        assertFalse(run.stdout().contains("PASS"), "a run that could not write passed:\n" + run.all());
        List<String> named = run.stderr().lines().filter(l -> l.startsWith("orvik: cannot write " + file)
                && l.endsWith(": No space left on device")).collect(Collectors.toList());
        assertEquals(1, named.size(), "one line naming " + file + " and the cause:\n" + run.all());
    }

    // Mesa reads a replacement for each shader from MESA_SHADER_READ_PATH,
    // named after the stage and the SHA-1 of the source it replaces, as
    // MESA_SHADER_DUMP_PATH names the shaders it writes out.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "a vertex shader that does not compile | VS | void main() { gl_Position = vec4(0.0) broken; }"
            + " | Could not compile shader 35633",
        "a program that does not link | FS | precision mediump float; varying vec4 vColour;"
            + " void main() { gl_FragColor = vColour; } | Could not link program"})
    void aProgramTheGlCannotBuildFailsTheRunWithoutVerify(String what, String stage, String source, String logged)
            throws Exception {
        Path dump = Files.createDirectory(dir.resolve("dump"));
        HostProcess.Run dumped = new HostProcess(dir, Map.of("MESA_SHADER_DUMP_PATH", dump.toString()), List.of(), null,
                List.of("--frames", "1", "--quiet")).finish();
        assertEquals(ExitCode.OK, dumped.exit(), dumped.all());
        List<Path> shaders = files(dump, stage + "_*.glsl");
        assertEquals(1, shaders.size(), "shaders dumped: " + files(dump, "*"));
        Path replacements = Files.createDirectory(dir.resolve("replacements"));
        Files.writeString(replacements.resolve(shaders.get(0).getFileName()), source + "\n");

        HostProcess.Run run = new HostProcess(dir, Map.of("MESA_SHADER_READ_PATH", replacements.toString()), List.of(),
                null, List.of("--frames", "3", "--quiet", "--no-verify")).finish();
        assertEquals(ExitCode.FAILED, run.exit(), what + "\n" + run.all());
        assertTrue(run.stderr().contains("E/MOXTIL gl_code: " + logged), "--quiet still prints errors:\n" + run.all());
        assertTrue(run.stderr().contains("E/MOXTIL gl_code: Could not create program.\n"), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: FAIL: the log received "), run.all());
    }

    private static List<Path> files(Path folder, String glob) throws IOException {
        List<Path> files = new ArrayList<>();
        try (DirectoryStream<Path> found = Files.newDirectoryStream(folder, glob)) {
            found.forEach(files::add);
        }
        Collections.sort(files);
        return files;
    }
}
