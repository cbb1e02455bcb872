package com.quendar.orvik.host.report;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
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

    // The same build twice, and once with a GL that aborts in frame 100. The two of one build run at the same
    // time, so that both see what else the machine runs: one after the other, a test beside them can make
    // either twice as slow.
    @BeforeAll
    static void runs() throws Exception {
        List<Started> started = new ArrayList<>();
        for (String name : List.of("a", "b")) {
            started.add(start(Map.of(), "--gl", "llvmpipe", "--frames", "300", "--quiet", "--out", name, "--report",
                    name + ".jsonl"));
        }
        for (Started s : started) {
            Run run = s.finish();
            assertEquals(0, run.exit(), run.all());
        }
        Run crashed = orvik(Map.of("LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"), "ORVIK_GL_FAULT", "abort:100"),
                "--gl", "llvmpipe", "--frames", "300", "--quiet", "--out", "c", "--report", "c.jsonl");
        assertEquals(6, crashed.exit(), crashed.all());
    }

    @Test
    void twoRunsOfOneBuildShowNoChange() throws Exception {
        Run run = orvik(Map.of(), "report", "--baseline", "a.jsonl", "b.jsonl", "-o", "page.html");
        assertEquals(0, run.exit(), run.all());
        assertEquals("orvik report: page in " + dir.resolve("page.html") + "\n", run.stdout(), run.all());
        assertTrue(run.stderr().contains("orvik report: no change against the baseline in 1 run"), run.all());
        assertTrue(Files.readString(dir.resolve("page.html")).contains("no regression, 0 changes in 1 run"));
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
