package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.google.gson.JsonObject;
import com.quendar.orvik.host.stack.StackUnderTest;
import com.quendar.orvik.host.values.ExitCode;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * pause=keep as a user plays it, headless on each stack (host.STACK), in a
 * window under an Xvfb of its own (host.window) and on the fixture's weston
 * (host.wayland): CTest selects the method for each. The context a resume
 * finds must be the one kept, which the host checks by the program built
 * before the pause, and the one program per context holds across it.
 */
class KeptPauseTest {
    private static final Pattern KEPT_LINE = Pattern.compile(
            "(?m)^orvik: pause=keep/resume: ([0-9]+) cycles?, [0-9]+\\.[0-9]{2} ms( each)?; the same context after each"
            + " resume, current (surfaceless|pbuffer 1x1) while paused$");

    @TempDir
    Path dir;

    // A kept pause between two events that init in the context that stays, and one that resumes at the frame it
    // paused at; the resume takes the size the surface had before the pause.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "20:pause=keep,30:resume,40:rotate                                            | 50 | 10 | 1",
        "10:resize=320x240,20:pause=keep,30:resume,40:resize=160x200,50:pause=keep,50:resume | 50 | 10 | 2"})
    void aKeptPauseResumesInTheSameContextWithOneProgram(String script, int drawn, int paused, int cycles)
            throws Exception {
        Path report = dir.resolve("kept.jsonl");
        HostProcess.Run run = HostProcess.run(dir, "--lifecycle", script, "--frames", "60", "--size", "200x120",
                "--verify", "--quiet", "--expect-renderer", StackUnderTest.get().renderer(), "--report",
                report.toString(), "--out", dir.resolve("out").toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS, " + drawn + " frames checked, " + paused + " paused,"),
                run.all());
        assertKeptPauses(report, run, cycles);
    }

    @Test
    void aKeptPausePlaysInAWindow() throws Exception {
        WindowRunTest.Xvfb screen = new WindowRunTest.Xvfb(dir, "640x480x24");
        try {
            Path report = dir.resolve("window.jsonl");
            HostProcess.Run run = new HostProcess(dir, Map.of("DISPLAY", screen.display), List.of(), null,
                    List.of("--window", "--size", "240x200", "--frames", "60", "--lifecycle",
                            "20:pause=keep,30:resume,40:rotate", "--verify", "--quiet", "--report", report.toString()))
                    .finish();
            assertEquals(ExitCode.OK, run.exit(), run.all());
            assertKeptPauses(report, run, 1);
        } finally {
            screen.stop();
        }
    }

    @Test
    void aKeptPausePlaysOnWayland() throws Exception {
        Path report = dir.resolve("wayland.jsonl");
        HostProcess.Run run = HostProcess.run(dir, "--wayland", "--size", "240x200", "--frames", "60", "--lifecycle",
                "20:pause=keep,30:resume,40:rotate", "--verify", "--quiet", "--report", report.toString());
        assertEquals(ExitCode.OK, run.exit(), run.all());
        assertKeptPauses(report, run, 1);
    }

    // Each pause=keep has what held its context and the objects it kept; the resume after it found that context
    // (context_kept), deleted the program built before the pause and left one; no frame was drawn between; the
    // summary says the same.
    private static void assertKeptPauses(Path report, HostProcess.Run run, int cycles) throws Exception {
        Matcher line = KEPT_LINE.matcher(run.stdout());
        assertTrue(line.find(), "no pause=keep/resume line:\n" + run.all());
        assertEquals(cycles, Integer.parseInt(line.group(1)), line.group());
        String held = line.group(3);
        List<JsonObject> events = HostProcess.reportEvents(report);
        List<JsonObject> lifecycle = events.stream().filter(HostProcess.event("lifecycle")).toList();
        JsonObject sized = events.get(0); // the setup, then each event that left a surface
        int kept = 0;
        for (int i = 0; i < lifecycle.size(); i++) {
            JsonObject pause = lifecycle.get(i);
            if (!pause.get("kind").getAsString().equals("pause=keep")) {
                if (pause.has("width")) sized = pause;
                continue;
            }
            kept++;
            assertEquals(held, pause.get("held_by").getAsString(), pause.toString());
            assertFalse(pause.has("width"), "a kept pause has no surface: " + pause);
            assertEquals(1, pause.get("programs").getAsInt(), "the kept context holds its program: " + pause);
            JsonObject resume = lifecycle.get(i + 1);
            assertEquals("resume", resume.get("kind").getAsString(), resume.toString());
            assertTrue(resume.get("context_kept").getAsBoolean(), resume.toString());
            assertTrue(resume.get("deleted_program").getAsInt() > 0, "the program before is deleted: " + resume);
            assertEquals(1, resume.get("programs").getAsInt(), resume.toString());
            assertEquals(sized.get("width").getAsInt() + "x" + sized.get("height").getAsInt(),
                    resume.get("width").getAsInt() + "x" + resume.get("height").getAsInt(),
                    "the size before the pause: " + resume);
            int from = pause.get("frame").getAsInt();
            int to = resume.get("frame").getAsInt();
            assertTrue(events.stream().filter(HostProcess.event("frame")).mapToInt(e -> e.get("frame").getAsInt())
                    .noneMatch(f -> f >= from && f < to), "a frame was drawn between " + pause + " and " + resume);
        }
        assertEquals(cycles, kept, lifecycle.toString());
        JsonObject totals = events.get(events.size() - 1).getAsJsonObject("lifecycle");
        assertEquals(cycles, totals.get("kept_cycles").getAsInt(), totals.toString());
        assertEquals(held, totals.get("held_by").getAsString(), totals.toString());
        assertTrue(totals.get("context_kept").getAsBoolean(), totals.toString());
        assertEquals(1, totals.get("max_programs").getAsInt(), totals.toString());
    }
}
