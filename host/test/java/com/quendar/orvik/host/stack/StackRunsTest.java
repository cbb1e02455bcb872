package com.quendar.orvik.host.stack;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import com.google.gson.JsonObject;
import com.google.gson.JsonParser;
import com.quendar.orvik.host.natives.ConfigSizes;
import com.quendar.orvik.host.natives.GlStrings;
import com.quendar.orvik.host.output.Report;
import com.quendar.orvik.host.report.RunReport;
import com.quendar.orvik.host.values.GlStack;
import com.quendar.orvik.host.values.Verdict;

import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.TimeUnit;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;
import java.util.zip.GZIPInputStream;
import javax.xml.parsers.DocumentBuilderFactory;
import org.junit.jupiter.api.Assumptions;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;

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
        return orvik(Map.of(), prefix, args);
    }

    private Run orvik(Map<String, String> env, List<String> prefix, String... args) throws Exception {
        List<String> command = new ArrayList<>(prefix);
        command.add(System.getProperty("orvik.launcher"));
        command.addAll(List.of(args));
        return run(env, command);
    }

    // A script in a private /tmp of its own, which runs ./orvik as "$0" with this test's folder as $1.
    private Run inPrivateTmp(String script) throws Exception {
        List<String> command = new ArrayList<>(privateTmp());
        command.addAll(List.of("sh", "-c", script, System.getProperty("orvik.launcher"), dir.toString()));
        return run(Map.of(), command);
    }

    // In the test's folder, where a JVM that crashes writes its report.
    private Run run(Map<String, String> env, List<String> command) throws Exception {
        ProcessBuilder builder = new ProcessBuilder(command).directory(dir.toFile());
        builder.environment().putAll(Map.of("ORVIK_BUILD_DIR", System.getProperty("orvik.buildDir"),
                "ORVIK_JAVA_OPTIONS", "-Xcheck:jni", "MESA_SHADER_CACHE_DISABLE", "true"));
        builder.environment().putAll(env);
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

    // Each stack's configs under its name, as its own process lists them, and no table.
    @Test
    void configListOnEveryStackListsEachStacksConfigsUnderItsName() throws Exception {
        Run run = orvik(List.of(), "--gl", "available", "--config", "list");
        assertEquals(0, run.exit(), run.all());
        String[] parts = run.stdout().split("(?m)^(?=[a-z]+:\n)");
        List<String> named = new ArrayList<>();
        for (String part : parts) {
            named.add(part.substring(0, part.indexOf(':')));
            assertTrue(part.contains("\n* rgb565d16s0ms0 "), part);
        }
        List<String> here = GlStacks.all().stream().filter(s -> GlStacks.missingPackages(s).isEmpty())
                .map(GlStack::name).toList();
        assertEquals(here, named, run.all());
        assertFalse(run.stdout().contains("GL_RENDERER"), "a table:\n" + run.all());
    }

    // A GL takes the plan of the stack whose renderer its GL_RENDERER starts with; one of no stack's, the plan
    // for other GLs.
    @ParameterizedTest(name = "{0}")
    @CsvSource({"'llvmpipe (LLVM 15.0.6, 256 bits)', bands", "softpipe, bands", "zink (llvmpipe (LLVM 15.0.6)), whole",
        "zink (SwiftShader Device (LLVM 10.0.0)), whole", "virgl (llvmpipe), whole", "Mali-G78 r32p1, whole"})
    void aGlReadsByItsStacksPlan(String renderer, String plan) {
        assertEquals(plan, GlStacks.readPlanFor(renderer).word());
    }

    @Test
    void aStackThatIsNotOneIsAUsageError() throws Exception {
        Run run = orvik(List.of(), "--gl", "mesa");
        assertEquals(2, run.exit(), run.all());
        assertEquals("orvik: --gl mesa is not a stack here; one of " + String.join(", ", GlStacks.names())
                + ", list, available, all (see --help)\n", run.stderr());
    }

    @Test
    void virglWithNoServerStartsOneAndItGoesWithTheRun() throws Exception {
        Run run = orvik(privateTmp(), "--gl", "virgl", "--verify", "--frames", "20", "--quiet");
        assertEquals(0, run.exit(), run.all());
        assertServerGone(serverPid(run.stderr()));
        assertTrue(run.stdout().contains("orvik: verdict: PASS, 20 frames"), run.all());
    }

    // The shortest ends first, under the others, which the server goes on
    // serving; one server for all, gone after the last. llvmpipe alongside.
    @Test
    void runsAtOnceOfDifferentLengthsEachEndWithTheirOwnVerdict() throws Exception {
        skipWithoutVirgl();
        String script = """
                for run in virgl:20 virgl:150 virgl:500 llvmpipe:300; do
                    ("$0" --gl ${run%:*} --verify --frames ${run#*:} --quiet >"$1/$run.out" 2>"$1/$run.err"
                     echo $? >"$1/$run.exit") &
                done
                wait
                """;
        Run all = inPrivateTmp(script);
        assertEquals(0, all.exit(), all.all());
        long server = 0;
        for (String run : List.of("virgl:20", "virgl:150", "virgl:500", "llvmpipe:300")) {
            String out = Files.readString(dir.resolve(run + ".out"));
            String err = Files.readString(dir.resolve(run + ".err"));
            String what = run + ": exit " + Files.readString(dir.resolve(run + ".exit")) + out + err;
            assertEquals("0", Files.readString(dir.resolve(run + ".exit")).trim(), what);
            assertTrue(out.contains("orvik: verdict: PASS, " + run.substring(run.indexOf(':') + 1) + " frames"), what);
            if (err.contains("vtest server pid")) {
                assertEquals(0, server, "a second server:\n" + what);
                server = serverPid(err);
            }
        }
        assertTrue(server != 0, "no run started a server");
        assertServerGone(server);
    }

    // The server's process for this client killed: the driver aborts at its next read, which --verify makes every frame.
    @Test
    void aServerKilledUnderARunEndsItAsACrashAtItsFrame() throws Exception {
        skipWithoutVirgl();
        String script = """
                "$0" --gl virgl --verify --frames 1000000 --quiet --report "$1/run.jsonl" >"$1/run.out" 2>"$1/run.err" &
                run=$!
                tries=0
                until [ "$(grep -c '"frame"' "$1/run.jsonl" 2>/dev/null)" -ge 20 ]; do
                    tries=$((tries + 1)); [ $tries -lt 600 ] || { kill $run; exit 1; }; sleep 0.05
                done
                server=$(grep -o 'vtest server pid [0-9]*' "$1/run.err" | cut -d' ' -f4)
                kill -KILL $(cat /proc/$server/task/*/children)
                wait $run
                echo $? >"$1/run.exit"
                """;
        Run all = inPrivateTmp(script);
        assertEquals(0, all.exit(), all.all());
        Run run = new Run(Integer.parseInt(Files.readString(dir.resolve("run.exit")).trim()),
                Files.readString(dir.resolve("run.out")), Files.readString(dir.resolve("run.err")));
        assertCrashed(run, dir.resolve("run.jsonl"), null, "the driver aborted");
    }

    // A driver that aborts, and one that faults (the JVM's fatal error handler ends that in an abort).
    @Test
    void aGlThatDiesInAFrameEndsTheRunAsACrashAtThatFrame() throws Exception {
        // The second report is gzip, which is written anew to take the summary.
        for (String fault : List.of("abort:5", "segv:7")) {
            Path report = dir.resolve(fault.replace(':', '-') + (fault.startsWith("segv") ? ".jsonl.gz" : ".jsonl"));
            Run run = orvik(Map.of("LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"), "ORVIK_GL_FAULT", fault),
                    List.of(), "--gl", "llvmpipe", "--verify", "--frames", "20", "--report", report.toString());
            String frame = fault.substring(fault.indexOf(':') + 1);
            assertCrashed(run, report, frame, fault.startsWith("segv") ? "after a fault in native code" : "the driver aborted");
            // The JVM's report is with the run's files, whether or not the run had made --out.
            Matcher jvmReport = Pattern.compile("the JVM's report: (\\S+)\\)").matcher(run.stderr());
            if (fault.startsWith("segv")) {
                assertTrue(jvmReport.find(), run.all());
                assertEquals(dir.resolve("out").resolve(Path.of(jvmReport.group(1)).getFileName()),
                        Path.of(jvmReport.group(1)));
                assertTrue(Files.exists(Path.of(jvmReport.group(1))), jvmReport.group(1));
            }
        }
    }

    // One line on stderr names the frame (frame: null for any), the report ends with the summary, no PASS.
    private static void assertCrashed(Run run, Path report, String frame, String what) throws Exception {
        assertEquals(6, run.exit(), run.all());
        Matcher line = Pattern.compile("(?m)^orvik: --gl \\w+: the GL died at frame ([0-9]+): .*" + Pattern.quote(what)
                + ".*$").matcher(run.stderr());
        assertTrue(line.find(), run.all());
        if (frame != null) assertEquals(frame, line.group(1), line.group());
        assertFalse(run.stdout().contains("PASS"), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: CRASH at frame " + line.group(1) + ": "), run.all());
        List<String> lines = report.toString().endsWith(".gz")
                ? List.of(new String(new GZIPInputStream(Files.newInputStream(report)).readAllBytes(),
                        StandardCharsets.UTF_8).split("\n"))
                : Files.readAllLines(report);
        JsonObject summary = JsonParser.parseString(lines.get(lines.size() - 1)).getAsJsonObject();
        assertEquals("summary", summary.get("event").getAsString(), lines.get(lines.size() - 1));
        assertEquals("crash", summary.get("verdict").getAsString());
        assertTrue(summary.get("reason").getAsString().startsWith("CRASH at frame " + line.group(1) + ": "),
                summary.toString());
        // Every frame before it was drawn and written whole.
        assertEquals(Integer.parseInt(line.group(1)) - 1, lines.stream().filter(l -> l.startsWith("{\"event\":\"frame\"")).count());
    }

    // --gl all exits as its worst run: crash, timeout, fail, error (or a run that could not start), interrupted, pass.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "pass, pass                  | pass:0 pass:0               | 0",
        "crash beats fail            | fail:1 crash:6 pass:0       | 6",
        "timeout beats fail          | fail:1 timeout:7            | 7",
        "fail beats a run not begun  | -:3 fail:1                  | 1",
        "a run not begun beats pass  | pass:0 -:3                  | 3",
        "interrupted beats pass      | pass:0 interrupted:5        | 5"})
    void allExitsAsItsWorstRun(String what, String runs, int exit) throws Exception {
        List<StackRuns.Row> rows = new ArrayList<>();
        for (String run : runs.split(" ")) {
            String[] verdictAndExit = run.split(":");
            RunReport report = null;
            if (!verdictAndExit[0].equals("-")) {
                Path file = dir.resolve(rows.size() + ".jsonl");
                try (Report written = Report.open(file)) {
                    written.setup("llvmpipe", "pbuffer 8x8", 8, 8, 1, true, null, List.of("orvik"), "Mesa", "1.5",
                            new ConfigSizes(8, 8, 8, 8, 16, 0, 0), new GlStrings("OpenGL ES 3.2", "Mesa", "llvmpipe", ""));
                    written.summaryWithoutFrames(Verdict.of(verdictAndExit[0]), verdictAndExit[0]);
                }
                report = RunReport.read(file);
            }
            rows.add(new StackRuns.Row("s" + rows.size(), null, report, Integer.parseInt(verdictAndExit[1]), null));
        }
        assertEquals(exit, StackRuns.worstExit(rows), what);
    }

    private static void skipWithoutVirgl() {
        GlStack virgl = GlStacks.named("virgl").orElse(null);
        Assumptions.assumeTrue(virgl != null && GlStacks.missingPackages(virgl).isEmpty(), "virgl is not installed");
    }

    private static long serverPid(String stderr) {
        Matcher started = Pattern.compile("vtest server pid ([0-9]+) serves").matcher(stderr);
        assertTrue(started.find(), stderr);
        return Long.parseLong(started.group(1));
    }

    // Its guard stops it once the last run has let go, a moment after that run's exit.
    private static void assertServerGone(long pid) throws InterruptedException {
        for (int tries = 0; ProcessHandle.of(pid).isPresent(); tries++) {
            assertTrue(tries < 200, "the vtest server, pid " + pid + ", outlived the last run on it by 10 s");
            Thread.sleep(50);
        }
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
        try (Stream<Path> files = Files.walk(out)) {
            for (Path f : files.filter(f -> f.toString().endsWith(".xml")).toList()) Files.delete(f);
        } catch (NoSuchFileException e) {
            // a first run: nothing left from one before
        }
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
        // The page beside the table, a column per stack; the XML, a test suite per stack, each case of its
        // stack's class, and no other XML for a CI server's glob to count the cases again in.
        String page = Files.readString(out.resolve("compare.html"));
        for (GlStack stack : stacks) {
            assertTrue(page.contains("\">" + stack.name() + "</a>"), "no column for " + stack.name() + " in the page");
        }
        NodeList suites = DocumentBuilderFactory.newInstance().newDocumentBuilder().parse(junit.toFile())
                .getElementsByTagName("testsuite");
        assertEquals(stacks.size(), suites.getLength(), "test suites");
        for (int i = 0; i < suites.getLength(); i++) {
            Element suite = (Element) suites.item(i);
            String stack = stacks.get(i).name();
            assertEquals(stack, suite.getAttribute("name"));
            NodeList cases = suite.getElementsByTagName("testcase");
            assertTrue(cases.getLength() > 0, "no cases for " + stack);
            for (int c = 0; c < cases.getLength(); c++) {
                assertEquals("orvik." + stack, ((Element) cases.item(c)).getAttribute("classname"));
            }
        }
        try (Stream<Path> files = Files.walk(out)) {
            assertEquals(List.of(junit), files.filter(f -> f.toString().endsWith(".xml")).toList());
        }
    }

    // SwiftShader's driver hidden under an empty folder: all is all of them, available those that are here.
    @Test
    void allExitsThreeNamingAStackThatIsNotInstalledAndAvailableRunsTheRest() throws Exception {
        Assumptions.assumeTrue(GlStacks.named("swiftshader").isPresent(), "no SwiftShader on this architecture");
        List<String> hidden = new ArrayList<>(privateTmp());
        hidden.addAll(List.of("sh", "-c", "mount -t tmpfs tmpfs /usr/lib/chromium && exec \"$@\"", "sh"));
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
