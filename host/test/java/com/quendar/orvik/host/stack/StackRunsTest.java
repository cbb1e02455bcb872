package com.quendar.orvik.host.stack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import com.quendar.orvik.host.values.GlStack;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * --gl as a user runs it: ./orvik with -Xcheck:jni. The runs that start a
 * vtest server do so in a mount namespace with a /tmp of their own, so that
 * they never meet another user's server (as root only).
 */
class StackRunsTest {
    @TempDir
    Path dir;

    record Run(int exit, String stdout, String stderr) {
        String all() {
            return "exit " + exit + "\n--- stdout:\n" + stdout + "--- stderr:\n" + stderr;
        }
    }

    private Run orvik(List<String> prefix, String... args) throws Exception {
        List<String> command = new ArrayList<>(prefix);
        command.add(System.getProperty("orvik.launcher"));
        command.addAll(List.of(args));
        ProcessBuilder builder = new ProcessBuilder(command);
        builder.environment().putAll(Map.of("ORVIK_BUILD_DIR", System.getProperty("orvik.buildDir"),
                "ORVIK_JAVA_OPTIONS", "-Xcheck:jni", "MESA_SHADER_CACHE_DISABLE", "true"));
        Path out = Files.createTempFile(dir, "stdout", ".txt");
        Path err = Files.createTempFile(dir, "stderr", ".txt");
        Process process = builder.redirectOutput(out.toFile()).redirectError(err.toFile()).start();
        if (!process.waitFor(400, TimeUnit.SECONDS)) {
            process.destroyForcibly();
            throw new AssertionError(command + " did not finish within 400 s");
        }
        Run run = new Run(process.exitValue(), Files.readString(out), Files.readString(err));
        assertFalse(run.all().contains("WARNING in native method"), "-Xcheck:jni warned:\n" + run.all());
        return run;
    }

    // A /tmp of its own, where no vtest server runs (root's), with the
    // checkout, the build and this test's folder still in sight.
    private List<String> privateTmp(String... options) throws Exception {
        String script = System.getProperty("orvik.privateTmp");
        Process probe = new ProcessBuilder(script, "--", "true").redirectErrorStream(true).start();
        Assumptions.assumeTrue(probe.waitFor() == 0, "a private /tmp needs root (unshare --mount)");
        List<String> command = new ArrayList<>(List.of(script));
        command.addAll(List.of(options));
        command.addAll(List.of(System.getProperty("orvik.launcher"), System.getProperty("orvik.buildDir"),
                dir.toString(), "--"));
        return command;
    }

    @Test
    void listNamesEveryStackAndWhetherItIsHere() throws Exception {
        Run run = orvik(List.of(), "--gl", "list");
        assertEquals(0, run.exit(), run.all());
        for (GlStack stack : GlStacks.all()) {
            assertTrue(run.stdout().contains(stack.name() + " "), run.all());
            assertTrue(run.stdout().contains(stack.what()), run.all());
        }
    }

    @Test
    void aStackThatIsNotOneIsAUsageError() throws Exception {
        Run run = orvik(List.of(), "--gl", "mesa");
        assertEquals(2, run.exit(), run.all());
        assertEquals("orvik: --gl mesa is not a stack here; one of " + String.join(", ", GlStacks.names())
                + ", list, available, all (see --help)\n", run.stderr());
    }

    @Test
    void virglWithNoServerStartsOneAndStopsItByItsPid() throws Exception {
        Run run = orvik(privateTmp(), "--gl", "virgl", "--verify", "--frames", "20", "--quiet");
        assertEquals(0, run.exit(), run.all());
        Matcher started = Pattern.compile("vtest server pid ([0-9]+) serves").matcher(run.stderr());
        assertTrue(started.find(), run.all());
        assertTrue(ProcessHandle.of(Long.parseLong(started.group(1))).isEmpty(), "the server outlived the run");
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 20 frames"), run.all());
    }

    // A /tmp the server cannot make its socket in: one line, exit 3, not the client's abort.
    @Test
    void virglWhenNoServerCanStartSaysSoAndExitsThree() throws Exception {
        Run run = orvik(privateTmp("--read-only"), "--gl", "virgl", "--frames", "2");
        assertEquals(3, run.exit(), run.all());
        assertTrue(run.stderr().startsWith("orvik: --gl virgl: no vtest server serves /tmp/.virgl_test, and none"
                + " could be started: "), run.all());
    }

    // The runs' outputs go where the private /tmp does not hide them.
    @Test
    void allRunsEachStackInTurnAndEndsWithTheTable() throws Exception {
        Path out = Path.of(System.getProperty("orvik.buildDir"), "host", "test", "gl-all");
        Path junit = out.resolve("junit.xml");
        Run run = orvik(privateTmp(), "--gl", "all", "--verify", "--frames", "20", "--quiet", "--out", out.toString(),
                "--junit", junit.toString());
        assertEquals(0, run.exit(), run.all());
        String[] lines = run.stdout().split("\n");
        int heading = List.of(lines).indexOf(List.of(lines).stream().filter(l -> l.startsWith("stack ")).findFirst()
                .orElseThrow(() -> new AssertionError("no table:\n" + run.all())));
        assertTrue(lines[heading].matches("stack +GL_VERSION +GL_RENDERER +EGL config +frames/s +p50 ms +p95 ms"
                + " +p99 ms +GL errors +verdict"), lines[heading]);
        List<GlStack> stacks = GlStacks.all();
        assertEquals(heading + 1 + stacks.size(), lines.length, run.all());
        for (int i = 0; i < stacks.size(); i++) {
            String line = lines[heading + 1 + i];
            assertTrue(line.startsWith(stacks.get(i).name() + " ") && line.contains(stacks.get(i).renderer())
                    && line.endsWith("  PASS"), line);
            assertTrue(Files.exists(out.resolve(stacks.get(i).name()).resolve("report.jsonl")), line);
        }
        // The page beside the table, a column per stack; the XML, a test suite per stack.
        String page = Files.readString(out.resolve("compare.html"));
        String xml = Files.readString(junit);
        for (GlStack stack : stacks) {
            assertTrue(page.contains("\">" + stack.name() + "</a>"), "no column for " + stack.name() + " in the page");
            assertTrue(xml.contains("<testsuite name=\"" + stack.name() + "\""), "no test suite for " + stack.name());
        }
    }

    // SwiftShader's driver hidden under an empty folder: all is all of them, available those that are here.
    @Test
    void allExitsThreeNamingAStackThatIsNotInstalledAndAvailableRunsTheRest() throws Exception {
        Assumptions.assumeTrue(GlStacks.named("swiftshader").isPresent(), "no SwiftShader on this architecture");
        List<String> hidden = new ArrayList<>(privateTmp());
        hidden.set(4, "mount -t tmpfs tmpfs /tmp && mount -t tmpfs tmpfs /usr/lib/chromium && exec \"$@\"");
        Path out = Path.of(System.getProperty("orvik.buildDir"), "host", "test", "gl-missing");
        Run all = orvik(hidden, "--gl", "all", "--frames", "2", "--quiet", "--out", out.toString());
        assertEquals(3, all.exit(), all.all());
        assertTrue(all.stderr().contains("orvik: --gl all: swiftshader not available: chromium-common is not installed"
                + " (scripts/setup.sh installs it)"), all.all());
        assertTrue(all.stderr().contains("orvik: --gl all: swiftshader not run: not installed"), all.all());
        assertTrue(all.stdout().lines().anyMatch(l -> l.startsWith("swiftshader ") && l.endsWith("not available")),
                all.all());
        Run available = orvik(hidden, "--gl", "available", "--frames", "2", "--quiet", "--out", out.toString());
        assertEquals(0, available.exit(), available.all());
        assertTrue(available.stdout().lines().anyMatch(l -> l.startsWith("llvmpipe ") && l.endsWith("  PASS")),
                available.all());
    }
}
