package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assertions.fail;

import com.google.gson.JsonObject;
import java.io.IOException;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Runs that would hang or lie without the watchdog and the parent's care: a
 * GL that never returns from a call, a signal to the run, to its group or to
 * a --gl parent alone, a parent or a child killed. Each run is the leader of
 * a session of its own, so that whatever it leaves running is found there.
 * Each ends in its documented verdict and exit code, with one verdict on
 * stdout, a report that ends in a summary and holds each frame once, and an
 * empty session.
 */
class HangsAndSignalsTest {
    private static final String SIZE = "120x200";

    @TempDir
    Path dir;

    // Each call the GL can hang in, named with the frame it hung in; the first frame has twice the time.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "hang-compile:1 | ''       | in init      | init           | 0",
        "hang-draw:4    | ''       | at frame 4   | step           | 3",
        "hang-read:4    | ''       | at frame 4   | the read       | 3",
        "hang-swap:4    | ''       | at frame 4   | eglSwapBuffers | 3",
        "hang-swap:4    | llvmpipe | at frame 4   | eglSwapBuffers | 3"})
    void aCallThatNeverReturnsEndsTheRunAsATimeout(String fault, String gl, String where, String call, int frames)
            throws Exception {
        Path report = dir.resolve("r.jsonl");
        List<String> args = new ArrayList<>(List.of("--size", SIZE, "--frames", "100", "--timeout", "1", "--quiet",
                "--report", report.toString(), "--out", dir.resolve("out").toString()));
        if (!gl.isEmpty()) args.addAll(List.of("--gl", gl));
        HostProcess host = session(fault, args);
        HostProcess.Run run = host.finish();
        assertEquals(7, run.exit(), run.all());
        String reason = "TIMEOUT " + where + ": " + call + " did not return within ";
        assertEquals(1, verdicts(run, reason).size(), run.all());
        JsonObject summary = assertWholeReport(report, frames);
        assertEquals("timeout", summary.get("verdict").getAsString());
        assertTrue(summary.get("reason").getAsString().startsWith(reason), summary.toString());
        assertSessionEmpty(host);
    }

    // --gl all goes on after a stack that hangs; its table says timeout for it, and it exits as the worst run does.
    @Test
    void allGoesOnAfterAStackThatTimesOut() throws Exception {
        HostProcess host = session("hang-swap:3", List.of("--size", SIZE, "--frames", "5", "--timeout", "1",
                "--quiet", "--gl", "available", "--out", dir.resolve("out").toString()));
        HostProcess.Run run = host.finish();
        assertEquals(7, run.exit(), run.all());
        Matcher llvmpipe = Pattern.compile("(?m)^llvmpipe .*  TIMEOUT at frame 3: eglSwapBuffers did not return")
                .matcher(run.stdout());
        assertTrue(llvmpipe.find(), run.all());
        assertTrue(Pattern.compile("(?m)^softpipe .*  TIMEOUT at frame 3: ").matcher(run.stdout()).find(), run.all());
        assertSessionEmpty(host);
    }

    // A signal however it comes: to the run (kill), to its group (Ctrl+C), to
    // a --gl parent alone; a GL hung in the frame in flight does not keep the
    // run from its end, a few seconds later.
    @ParameterizedTest(name = "SIG{1} to the {2}, {0}{3}")
    @CsvSource(delimiter = '|', value = {
        "plain     | HUP  | process | ''",
        "plain     | INT  | group   | ''",
        "plain     | TERM | process | ' with a hung GL'",
        "llvmpipe  | INT  | group   | ''",
        "llvmpipe  | TERM | process | ''",
        "llvmpipe  | HUP  | process | ' with a hung GL'",
        "available | INT  | group   | ''",
        "available | TERM | process | ''"})
    void oneSignalEndsAnyRunWithOneSummary(String gl, String signal, String to, String hung) throws Exception {
        Path report = dir.resolve(gl.equals("available") ? "r.llvmpipe.jsonl" : "r.jsonl");
        List<String> args = new ArrayList<>(List.of("--size", SIZE, "--frames", "1000000", "--report",
                dir.resolve("r.jsonl").toString(), "--out", dir.resolve("out").toString(), "--quiet"));
        if (!gl.equals("plain")) args.addAll(List.of("--gl", gl));
        HostProcess host = session(hung.isEmpty() ? null : "hang-swap:20", args);
        host.awaitFrame(report, hung.isEmpty() ? 20 : 19);
        Thread.sleep(hung.isEmpty() ? 0 : 300);
        kill(signal, to.equals("group") ? "-" + host.process.pid() : Long.toString(host.process.pid()));
        HostProcess.Run run = host.finish();
        int number = switch (signal) {
            case "HUP" -> 1;
            case "INT" -> 2;
            default -> 15;
        };
        assertEquals(128 + number, run.exit(), run.all());
        String interrupted = "interrupted by SIG" + signal;
        assertEquals(1, verdicts(run, interrupted).size(), run.all());
        if (gl.equals("available")) {
            assertTrue(Pattern.compile("(?m)^llvmpipe .*  " + interrupted + " after").matcher(run.stdout()).find(),
                    run.all());
            assertTrue(Pattern.compile("(?m)^softpipe .* not run: SIG" + signal + "$").matcher(run.stdout()).find(),
                    run.all());
        }
        JsonObject summary = assertWholeReport(report, -1);
        assertEquals("interrupted", summary.get("verdict").getAsString());
        assertTrue(summary.get("reason").getAsString().startsWith(interrupted), summary.toString());
        // The run itself ends after its frame, unless that frame hangs.
        String after = hung.isEmpty() ? " after [0-9]+ frames?.*" : ": frame 20 did not end in eglSwapBuffers within 5 s.*";
        assertTrue(summary.get("reason").getAsString().matches(interrupted + after), summary.toString());
        assertSessionEmpty(host);
    }

    // The parent killed: its child sees the end of its link, and ends with its summary.
    @Test
    void aKilledParentTakesItsRunWithIt() throws Exception {
        Path report = dir.resolve("r.jsonl");
        HostProcess host = longGlRun(report);
        kill("KILL", Long.toString(host.process.pid()));
        host.process.waitFor(HostProcess.WAIT_SECONDS, TimeUnit.SECONDS);
        assertSessionEmpty(host);
        JsonObject summary = assertWholeReport(report, -1);
        assertTrue(summary.get("reason").getAsString().startsWith("interrupted by SIGHUP (the orvik that started"
                + " this run ended)"), summary.toString());
    }

    // The child killed: the parent ends its report as a crash naming the signal, and exits 6.
    @Test
    void aKilledRunEndsAsACrashNamingTheSignal() throws Exception {
        Path report = dir.resolve("r.jsonl");
        HostProcess host = longGlRun(report);
        List<Long> children = host.process.toHandle().children().map(ProcessHandle::pid).toList();
        assertEquals(1, children.size(), children.toString());
        kill("KILL", children.get(0).toString());
        HostProcess.Run run = host.finish();
        assertEquals(6, run.exit(), run.all());
        assertEquals(1, verdicts(run, "CRASH at frame ").size(), run.all());
        JsonObject summary = assertWholeReport(report, -1);
        assertEquals("crash", summary.get("verdict").getAsString());
        assertTrue(summary.get("reason").getAsString().matches("CRASH at frame [0-9]+: SIGKILL in .*"),
                summary.toString());
        assertSessionEmpty(host);
    }

    // A long run on llvmpipe through a --gl parent, 20 frames in.
    private HostProcess longGlRun(Path report) throws Exception {
        HostProcess host = session(null, List.of("--size", SIZE, "--frames", "1000000", "--quiet", "--gl", "llvmpipe",
                "--report", report.toString(), "--out", dir.resolve("out").toString()));
        host.awaitFrame(report, 20);
        return host;
    }

    // ./orvik as the leader of a session of its own, its GL put behind the fault given (null: none).
    private HostProcess session(String fault, List<String> args) throws IOException {
        Map<String, String> env = fault == null ? Map.of()
                : Map.of("LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"), "ORVIK_GL_FAULT", fault);
        return new HostProcess(dir, env, List.of("setsid"), null, args);
    }

    private static void kill(String signal, String target) throws Exception {
        Process kill = new ProcessBuilder("kill", "-s", signal, "--", target).inheritIO().start();
        assertTrue(kill.waitFor(HostProcess.WAIT_SECONDS, TimeUnit.SECONDS) && kill.exitValue() == 0,
                "kill -s " + signal + " " + target);
    }

    // The verdict lines on stdout, which must each start with what is given.
    private static List<String> verdicts(HostProcess.Run run, String start) {
        List<String> lines = run.stdout().lines().filter(l -> l.startsWith("orvik: verdict: ")).toList();
        for (String line : lines) {
            assertTrue(line.startsWith("orvik: verdict: " + start), line + "\n" + run.all());
        }
        return lines;
    }

    // Every line parses, the last is the one summary, and frames come once each, in order
    // (frames: how many; -1 for any); the summary counts them.
    private static JsonObject assertWholeReport(Path report, int frames) throws IOException {
        List<JsonObject> events = HostProcess.reportEvents(report);
        List<JsonObject> summaries = events.stream().filter(HostProcess.event("summary")).toList();
        assertEquals(1, summaries.size(), "summaries in " + report);
        assertEquals(summaries.get(0), events.get(events.size() - 1), "the summary is not the last line");
        List<Integer> numbers = events.stream().filter(HostProcess.event("frame")).map(e -> e.get("frame").getAsInt())
                .toList();
        for (int i = 0; i < numbers.size(); i++) assertEquals(i + 1, numbers.get(i), "frame lines of " + report);
        if (frames >= 0) assertEquals(frames, numbers.size(), "frame lines of " + report);
        assertEquals(numbers.size(), summaries.get(0).get("frames").getAsInt(), summaries.get(0).toString());
        return summaries.get(0);
    }

    // Nothing the run started is left in its session: a child, a lock holder, a vtest server's guard.
    private static void assertSessionEmpty(HostProcess host) throws Exception {
        long session = host.process.pid();
        Set<Long> left = new HashSet<>();
        for (long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(15); System.nanoTime() < end; Thread.sleep(50)) {
            left = inSession(session);
            if (left.isEmpty()) return;
        }
        fail("left running in the run's session: " + left);
    }

    private static Set<Long> inSession(long session) throws IOException {
        Set<Long> pids = new HashSet<>();
        try (DirectoryStream<Path> procs = Files.newDirectoryStream(Path.of("/proc"), "[0-9]*")) {
            for (Path proc : procs) {
                try {
                    String stat = Files.readString(proc.resolve("stat"));
                    String[] fields = stat.substring(stat.lastIndexOf(')') + 2).split(" ");
                    // state, ppid, pgrp, session; a zombie is gone but for its parent's wait
                    if (Long.parseLong(fields[3]) == session && !fields[0].equals("Z")) {
                        pids.add(Long.parseLong(proc.getFileName().toString()));
                    }
                } catch (IOException | RuntimeException e) {
                    // gone while looked at
                }
            }
        }
        return pids;
    }
}
