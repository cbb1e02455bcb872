package com.quendar.orvik.host.report;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Pattern;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** orvik report --baseline on reports of real runs, by the launcher: runs of one build, and a GL that dies. */
class BaselineRunsTest {
    @TempDir
    static Path dir;

    record Run(int exit, String stdout, String stderr) {
        String all() {
            return "exit " + exit + "\n--- stdout:\n" + stdout + "--- stderr:\n" + stderr;
        }
    }

    /** The launcher started in the test's folder, its stdout and stderr kept in files. */
    record Started(Process process, Path out, Path err, List<String> args) {
        Run finish() throws Exception {
            if (!process.waitFor(120, TimeUnit.SECONDS)) {
                process.destroyForcibly();
                throw new AssertionError("orvik " + String.join(" ", args) + " did not end:\n" + Files.readString(err));
            }
            return new Run(process.exitValue(), Files.readString(out), Files.readString(err));
        }
    }

    static Started start(Map<String, String> env, String... args) throws Exception {
        List<String> command = new ArrayList<>(List.of(System.getProperty("orvik.launcher")));
        command.addAll(List.of(args));
        ProcessBuilder builder = new ProcessBuilder(command).directory(dir.toFile());
        builder.environment().put("ORVIK_BUILD_DIR", System.getProperty("orvik.buildDir"));
        builder.environment().put("ORVIK_JAVA_OPTIONS", "-Xcheck:jni");
        builder.environment().putAll(env);
        Path out = Files.createTempFile(dir, "stdout", ".txt");
        Path err = Files.createTempFile(dir, "stderr", ".txt");
        return new Started(builder.redirectOutput(out.toFile()).redirectError(err.toFile()).start(), out, err,
                List.of(args));
    }

    static Run orvik(Map<String, String> env, String... args) throws Exception {
        return start(env, args).finish();
    }

    // A run, the same run 10% slower in every frame (a shift the U test sees, below the least change that
    // counts), and one with a GL that aborts in frame 100. The slower one is made of the first: two real runs
    // differ by what else the machine runs, by more than the least change on a loaded one.
    @BeforeAll
    static void runs() throws Exception {
        Run run = orvik(Map.of(), "--gl", "llvmpipe", "--frames", "300", "--quiet", "--out", "a", "--report",
                "a.jsonl");
        assertEquals(0, run.exit(), run.all());
        Files.write(dir.resolve("b.jsonl"), slower(Files.readAllLines(dir.resolve("a.jsonl")), 1.1));
        Run crashed = orvik(Map.of("LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"), "ORVIK_GL_FAULT", "abort:100"),
                "--gl", "llvmpipe", "--frames", "300", "--quiet", "--out", "c", "--report", "c.jsonl");
        assertEquals(6, crashed.exit(), crashed.all());
    }

    // Each frame's time, and the summary's percentiles, times factor, in the report's own number form.
    static List<String> slower(List<String> lines, double factor) {
        Pattern time = Pattern.compile("\"(ms|p50_ms|p95_ms|p99_ms)\":([0-9.]+)");
        List<String> out = new ArrayList<>();
        for (String line : lines) {
            out.add(time.matcher(line).replaceAll(m -> "\"" + m.group(1) + "\":" + String.format(Locale.ROOT, "%.6f",
                    Double.parseDouble(m.group(2)) * factor)));
        }
        return out;
    }

    @Test
    void aShiftBelowTheLeastChangeIsNoneAndOneAboveItIsSaid() throws Exception {
        Run run = orvik(Map.of(), "report", "--baseline", "a.jsonl", "b.jsonl", "-o", "page.html");
        assertEquals(0, run.exit(), run.all());
        assertEquals("orvik report: page in " + dir.resolve("page.html") + "\n", run.stdout(), run.all());
        assertTrue(run.stderr().contains("orvik report: no change against the baseline in 1 run"), run.all());
        assertTrue(Files.readString(dir.resolve("page.html")).contains("no regression, 0 changes in 1 run"));
        Files.write(dir.resolve("slow.jsonl"), slower(Files.readAllLines(dir.resolve("a.jsonl")), 1.3));
        Run slow = orvik(Map.of(), "report", "--baseline", "a.jsonl", "slow.jsonl");
        assertEquals(0, slow.exit(), slow.all());
        assertTrue(slow.stdout().startsWith("slower: llvmpipe, pbuffer 480x800: p50 "), slow.all());
    }

    @Test
    void aRunThatCrashesIsARegressionExit1AndItsPassAFix() throws Exception {
        Run regression = orvik(Map.of(), "report", "--baseline", "a.jsonl", "c.jsonl");
        assertEquals(1, regression.exit(), regression.all());
        // Its frames are the first 99, the slow ones: no frame rate is said of it.
        assertTrue(regression.stdout().matches("regression: llvmpipe, pbuffer 480x800: pass -> crash \\(CRASH at frame"
                + " 100: [^\n]*\\)\n"), regression.all());
        Run fix = orvik(Map.of(), "report", "--baseline", "c.jsonl", "b.jsonl");
        assertEquals(0, fix.exit(), fix.all());
        assertTrue(fix.stdout().startsWith("fix: llvmpipe, pbuffer 480x800: crash -> pass (CRASH at frame 100: "),
                fix.all());
    }

    @Test
    void aReportThatIsNoneOrABadThresholdIsAUsageError() throws Exception {
        Files.writeString(dir.resolve("not.jsonl"), "[1]\n");
        for (String[] args : List.of(new String[] {"--baseline", "not.jsonl", "a.jsonl"},
                new String[] {"--baseline", "a.jsonl", "nosuch.jsonl"},
                new String[] {"--baseline", "a.jsonl", "--min-change", "-1", "b.jsonl"},
                new String[] {"--baseline", "a.jsonl"})) {
            List<String> command = new ArrayList<>(List.of("report"));
            command.addAll(List.of(args));
            Run run = orvik(Map.of(), command.toArray(String[]::new));
            assertEquals(2, run.exit(), run.all());
            assertEquals("", run.stdout(), run.all());
            assertEquals(1, run.stderr().lines().count(), run.all());
        }
    }
}
