package com.quendar.orvik.host.run;

import com.quendar.orvik.host.console.Printer;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.quendar.orvik.host.values.ContextHold;
import com.quendar.orvik.host.values.ExitCode;
import com.quendar.orvik.host.values.FrameTimes;
import com.quendar.orvik.host.values.Expectations;
import com.quendar.orvik.host.values.RunOption;
import com.quendar.orvik.host.values.RunOptions;
import com.quendar.orvik.host.values.Size;
import com.quendar.orvik.host.values.LifecycleEvent;
import com.quendar.orvik.host.lifecycle.LifecycleTally;
import com.quendar.orvik.host.lifecycle.ProgramKeeper.GlObjects;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.oracle.Argb;
import com.quendar.orvik.host.oracle.Region;
import com.quendar.orvik.host.oracle.WrongPixels;
import com.quendar.orvik.host.oracle.Oracle;
import com.quendar.orvik.host.oracle.FrameReads;
import com.quendar.orvik.host.values.ReadPlan;
import com.quendar.orvik.host.output.Report;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/** The verdict and exit status a run ends with, headless or in a window: both end in this summary. */
class SummaryTest {
    private static RunOptions options(Path dir, boolean verify) {
        RunOptions.Asked asked = new RunOptions.Asked(Map.of(RunOption.SIZE, SIZE, RunOption.FRAMES, 3, RunOption.OUT, dir,
                RunOption.NO_VERIFY, !verify, RunOption.REPORT, dir.resolve("r.jsonl"), RunOption.QUIET, true));
        return new RunOptions(asked, 3, null, asked.report(), null, List.of(), Expectations.NONE);
    }

    private static final Size SIZE = new Size(480, 800);

    @ParameterizedTest(name = "verify {0}, {1} GL errors, {2} error records, {3} pixels wrong, stopped by {4}, {5} paused")
    @CsvSource(delimiter = '|', value = {
        "false | 0 | 0 | 0 |         | 0  | 0   | UNCHECKED, 3 frames drawn, none verified (--no-verify) | unchecked",
        "false | 0 | 0 | 0 |         | 10 | 0   | UNCHECKED, 3 frames drawn, 10 paused, none verified (--no-verify)"
            + " | unchecked",
        "false | 2 | 0 | 0 |         | 0  | 1   | FAIL: the log received 2 GL errors | fail",
        "false | 0 | 1 | 0 |         | 0  | 1   | FAIL: the log received 1 error record | fail",
        "true  | 0 | 0 | 0 |         | 0  | 0   | PASS, 3 frames checked, not every pixel within each 8 frames | pass",
        "true  | 0 | 0 | 0 |         | 1  | 0   | PASS, 3 frames checked, 1 paused, not every pixel within each 8 frames"
            + " | pass",
        "true  | 1 | 0 | 0 |         | 0  | 1   | FAIL: the log received 1 GL error | fail",
        "true  | 1 | 2 | 0 |         | 0  | 1   | FAIL: the log received 1 GL error and 2 error records | fail",
        "true  | 0 | 0 | 1 |         | 0  | 1   | FAIL at frame 3: 1 pixel wrong in x 2..2, y 599..599; expected grey"
            + " (8,8,8), observed (0,255,0) at (2, 599) | fail",
        "true  | 0 | 0 | 0 | SIGTERM | 0  | 143 | interrupted by SIGTERM after 3 frames; 3 frames checked, not every pixel"
            + " within each 8 frames | interrupted",
        "true  | 0 | 0 | 0 | SIGTERM | 4  | 143 | interrupted by SIGTERM after 3 frames drawn, 4 paused; 3 frames checked,"
            + " not every pixel within each 8 frames | interrupted",
        "false | 0 | 0 | 0 | SIGINT  | 0  | 130 | interrupted by SIGINT after 3 frames | interrupted",
        "false | 0 | 1 | 0 | SIGINT  | 0  | 1   | FAIL: the log received 1 error record | fail"})
    void theLogsErrorsFailTheRunWithOrWithoutVerifyAndAFailureStandsWhenTheRunIsStopped(boolean verify,
            int glErrors, int errorRecords, int wrong, String signal, int paused, int exit, String verdict,
            String reported, @TempDir Path dir) throws IOException {
        RunOptions options = options(dir, verify);
        WrongPixels wrongPixels = wrong == 0 ? null
                : new WrongPixels(3, 1, 1, new Region(2, 599, 1, 1), 1, 2, 599, "grey (8,8,8)", Argb.GREEN);
        FrameLoop.Stop stop = signal == null ? null
                : new FrameLoop.Stop("interrupted by " + signal, ExitCode.forSignal(signal.equals("SIGINT") ? 2 : 15));
        FrameLoop.Result result = new FrameLoop.Result(3, paused, 0, 30_000_000L, new FrameTimes(), List.of(), wrongPixels,
                List.of(), stop, verify ? new FrameReads(ReadPlan.BANDS) : null,
                new FrameLoop.CpuTime(1_500_000L, 900_000L));
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        PrintStream print = new PrintStream(out, true, StandardCharsets.UTF_8);
        Summary end = new Summary(options, glErrors, errorRecords, result, null);
        end.print(new Printer(print, print, false), null);
        try (Report report = Report.open(options.report())) {
            end.report(report);
        }
        int code = end.verdict().exitCode();
        String printed = out.toString(StandardCharsets.UTF_8);
        assertEquals(exit, code, "exit status; printed:\n" + printed);
        assertTrue(printed.endsWith("orvik: verdict: " + verdict + "\n"), "printed:\n" + printed);
        assertTrue(printed.contains("orvik: 3 frames " + (paused == 0 ? "" : "drawn, " + paused + " paused, ") + "in "),
                printed);
        String summary = Files.readString(options.report());
        // The CPU time per frame, the process's and the GL thread's: 1.5 ms and 0.9 ms over 3 frames.
        assertTrue(printed.contains(" ms; cpu 0.50 ms/frame, GL thread 0.30\n"), printed);
        assertTrue(summary.contains("\"cpu_ms_per_frame\":0.5,\"gl_thread_cpu_ms_per_frame\":0.3,"), summary);
        assertTrue(summary.contains("\"error_records\":" + errorRecords + ",\"gl_errors\":" + glErrors + ",\"verdict\":\""
                + reported + "\""), summary);
        assertEquals(verify, printed.contains("orvik: --verify checked every pixel it read, 0 of 0 a frame on average: "
                + ReadPlan.BANDS.description() + " (--reads bands); not every pixel within each 8 frames\n"), printed);
        assertEquals(verify, summary.contains("\"reads\":\"bands\""), summary);
    }

    // The host deletes the program before each init in a context that stays: a second one alive is its fault.
    @ParameterizedTest(name = "{0} programs after the surface event")
    @CsvSource(delimiter = '|', value = {
        "1 | 0 | PASS, 3 frames checked, not every pixel within each 8 frames",
        "2 | 1 | FAIL: more than one program alive after --lifecycle event 2 (5:surface), 2 at most"})
    void moreThanOneProgramAfterALifecycleEventFailsTheRun(int programs, int exit, String verdict, @TempDir Path dir)
            throws IOException {
        RunOptions options = options(dir, true);
        LifecycleTally tally = new LifecycleTally();
        tally.add(new LifecycleEvent(1, 2, LifecycleEvent.Kind.ROTATE, null), new GlObjects(1, 2), 1000, 1_000_000L);
        tally.add(new LifecycleEvent(2, 5, LifecycleEvent.Kind.SURFACE, null), new GlObjects(programs, 2 * programs),
                1000, 1_000_000L);
        FrameLoop.Result result = new FrameLoop.Result(3, 0, 0, 30_000_000L, new FrameTimes(), List.of(), null,
                List.of(), null, new FrameReads(ReadPlan.BANDS), FrameLoop.CpuTime.UNKNOWN);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        PrintStream print = new PrintStream(out, true, StandardCharsets.UTF_8);
        Summary end = new Summary(options, 0, 0, result, tally);
        end.print(new Printer(print, print, false), null);
        int code = end.verdict().exitCode();
        String printed = out.toString(StandardCharsets.UTF_8);
        assertEquals(exit, code, "exit status; printed:\n" + printed);
        assertTrue(printed.contains("orvik: lifecycle: 2 events (rotate 1, surface 1); after each, at most "
                + (programs == 1 ? "1 program and 2 shaders" : "2 programs and 4 shaders") + " alive;"),
                "printed:\n" + printed);
        assertTrue(printed.endsWith("orvik: verdict: " + verdict + "\n"), "printed:\n" + printed);
    }

    // A growth per cycle is a difference over the cycles after the first tenth: one cycle has none to give.
    @ParameterizedTest(name = "{0} cycles")
    @CsvSource(delimiter = '|', value = {
        "1  | 2 events (pause 1, resume 1)   | 1 cycle, 2.00 ms; too few for a resident memory per cycle",
        "2  | 4 events (pause 2, resume 2)   | 2 cycles, 2.00 ms each; resident memory +10.0 kB per cycle from cycle 1"
            + " to 2",
        "20 | 40 events (pause 20, resume 20) | 20 cycles, 2.00 ms each; resident memory +10.0 kB per cycle from cycle"
            + " 3 to 20"})
    void thePauseResumeLineGivesAGrowthPerCycleOnlyFromTwoCyclesOn(int cycles, String events, String pauseResume,
            @TempDir Path dir) {
        LifecycleTally tally = new LifecycleTally();
        for (int i = 1; i <= cycles; i++) {
            tally.add(new LifecycleEvent(2 * i - 1, 2 * i, LifecycleEvent.Kind.PAUSE, null), null, 1000, 1_000_000L);
            tally.add(new LifecycleEvent(2 * i, 2 * i, LifecycleEvent.Kind.RESUME, null), new GlObjects(1, 1),
                    1000 + 10 * i, 1_000_000L);
        }
        FrameLoop.Result result = new FrameLoop.Result(cycles, cycles, 0, 30_000_000L, new FrameTimes(), List.of(),
                null, List.of(), null, new FrameReads(ReadPlan.BANDS), FrameLoop.CpuTime.UNKNOWN);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        PrintStream print = new PrintStream(out, true, StandardCharsets.UTF_8);
        new Summary(options(dir, true), 0, 0, result, tally).print(new Printer(print, print, false), null);
        String printed = out.toString(StandardCharsets.UTF_8);
        assertTrue(printed.contains("orvik: lifecycle: " + events + "; after each, at most 1 program and 1 shader"
                + " alive;"), "printed:\n" + printed);
        assertTrue(printed.contains("\norvik: pause/resume: " + pauseResume + "\n"), "printed:\n" + printed);
    }

    // A pause that keeps the context is a cycle of its own, apart from those that lose it; a resume that finds
    // another context than the one kept fails the run, and the summary and its report say which.
    @ParameterizedTest(name = "the same context: {0}")
    @CsvSource(delimiter = '|', value = {
        "true  | 0 | the same context after each resume, current pbuffer 1x1 while paused"
            + " | PASS, 3 frames checked, 1 paused, not every pixel within each 8 frames",
        "false | 1 | not the same context after event 3"
            + " | FAIL: --lifecycle event 2 (3:pause=keep) kept no context: after event 3 (4:resume) the program"
            + " built before the pause was gone"})
    void aKeptPauseIsACycleOfItsOwnAndAnotherContextAtItsResumeFailsTheRun(boolean same, int exit, String found,
            String verdict, @TempDir Path dir) throws IOException {
        RunOptions options = options(dir, true);
        LifecycleTally tally = new LifecycleTally();
        tally.add(new LifecycleEvent(1, 2, LifecycleEvent.Kind.ROTATE, null), new GlObjects(1, 2), 1000, 1_000_000L);
        LifecycleEvent pause = new LifecycleEvent(2, 3, LifecycleEvent.Kind.PAUSE_KEEP, null);
        tally.held(ContextHold.PBUFFER_1X1);
        tally.add(pause, new GlObjects(1, 2), 1000, 1_000_000L);
        LifecycleEvent resume = new LifecycleEvent(3, 4, LifecycleEvent.Kind.RESUME, null);
        tally.resumed(resume, same);
        tally.add(resume, new GlObjects(1, 2), 1000, 2_000_000L);
        FrameLoop.Result result = new FrameLoop.Result(3, 1, 0, 30_000_000L, new FrameTimes(), List.of(), null,
                List.of(), null, new FrameReads(ReadPlan.BANDS), FrameLoop.CpuTime.UNKNOWN);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        PrintStream print = new PrintStream(out, true, StandardCharsets.UTF_8);
        Summary end = new Summary(options, 0, 0, result, tally);
        end.print(new Printer(print, print, false), null);
        try (Report report = Report.open(options.report())) {
            end.report(report);
        }
        String printed = out.toString(StandardCharsets.UTF_8);
        assertEquals(exit, end.verdict().exitCode(), "exit status; printed:\n" + printed);
        assertTrue(printed.contains("orvik: lifecycle: 3 events (rotate 1, pause=keep 1, resume 1);"), printed);
        assertTrue(printed.contains("\norvik: pause=keep/resume: 1 cycle, 3.00 ms; " + found + "\n"), printed);
        assertFalse(printed.contains("orvik: pause/resume:"), "no cycle lost its context:\n" + printed);
        assertTrue(printed.endsWith("orvik: verdict: " + verdict + "\n"), printed);
        String summary = Files.readString(options.report());
        assertTrue(summary.contains("\"cycles\":0,\"cycle_ms\":0.0,\"kb_per_cycle\":0.0,\"kept_cycles\":1,"
                + "\"kept_cycle_ms\":3.0,\"held_by\":\"pbuffer 1x1\",\"context_kept\":" + same + "}"), summary);
    }
}
