package com.quendar.orvik.host.run;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.regex.Pattern;
import java.util.stream.Collectors;
import com.quendar.orvik.host.stack.GlStacks;
import javax.xml.parsers.DocumentBuilderFactory;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.w3c.dom.Document;
import org.w3c.dom.Element;
import org.w3c.dom.NodeList;

/**
 * --expect: a run that comes to the verdict its line lists passes for the
 * exit status and says so, a listed failure that passes fails, any other
 * verdict stands. --retry: a run that passes on a retry is a flake, one that
 * fails every try fails. The JUnit XML, read back by an XML parser, agrees.
 */
class ExpectTest {
    private static final String SIZE = "120x200";

    @TempDir
    Path dir;

    // fault: the GL's, "-" none; line: the --expect file's one line.
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "a listed failure                  | clear:3 | llvmpipe fail  # the clear is off          | 0 | expected fail (the clear is off): FAIL at frame 3",
        "listed for this platform          | clear:3 | llvmpipe/headless fail                      | 0 | expected fail: FAIL at frame 3",
        "listed for another arch           | clear:3 | llvmpipe@sparc64 fail  # not here           | 1 | FAIL at frame 3",
        "listed as another verdict         | clear:3 | llvmpipe crash  # aborts                    | 1 | FAIL at frame 3",
        "a listed failure that passes      | -       | llvmpipe fail  # the clear is off           | 1 | unexpected pass (--expect: fail, the clear is off): PASS, 10 frames"})
    void aListedVerdictPassesAndAListedFailureThatPassesFails(String what, String fault, String line, int exit,
            String verdict) throws Exception {
        Path expect = Files.writeString(dir.resolve("known.txt"), "# known on this machine\n\n" + line + "\n");
        Path junit = dir.resolve("j.xml");
        HostProcess.Run run = run(fault, "--size", SIZE, "--frames", "10", "--quiet", "--expect", expect.toString(),
                "--junit", junit.toString(), "--out", dir.resolve("out").toString());
        assertEquals(exit, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: " + verdict), run.all());
        Element suite = (Element) junit(junit).getElementsByTagName("testsuite").item(0);
        int skipped = Integer.parseInt(suite.getAttribute("skipped"));
        int failures = Integer.parseInt(suite.getAttribute("failures"));
        if (exit == 0) {
            // Every case that failed is skipped, with the reason.
            assertEquals(0, failures, what);
            assertTrue(skipped > 0, what);
            NodeList skips = suite.getElementsByTagName("skipped");
            assertTrue(((Element) skips.item(0)).getAttribute("message").startsWith("expected fail"), what);
        } else {
            assertTrue(failures > 0, what);
        }
    }

    // The parent says it for a run the GL took down; --gl all exits as its worst run, the expected one as a pass.
    @Test
    void aListedCrashKeepsGlRunsAtExitZeroAndAnUnlistedOneExitsSix() throws Exception {
        Path expect = Files.writeString(dir.resolve("known.txt"), "llvmpipe crash  # aborts at frame 4\n");
        HostProcess.Run listed = run("abort:4", "--size", SIZE, "--frames", "10", "--quiet", "--gl", "llvmpipe",
                "--expect", expect.toString(), "--report", dir.resolve("r.jsonl").toString());
        assertEquals(0, listed.exit(), listed.all());
        assertTrue(listed.stdout().contains("orvik: verdict: expected crash (aborts at frame 4): CRASH at frame 4: "
                + "SIGABRT in step"), listed.all());
        assertTrue(Files.readString(dir.resolve("r.jsonl")).contains("\"expected\":\"crash\",\"expected_reason\":"
                + "\"aborts at frame 4\""), "the report's summary does not say what was expected");

        HostProcess.Run all = run("abort:4", "--size", SIZE, "--frames", "10", "--quiet", "--gl", "available",
                "--expect", expect.toString(), "--out", dir.resolve("all").toString());
        assertEquals(6, all.exit(), all.all());
        assertTrue(Pattern.compile("(?m)^llvmpipe .*  expected crash \\(aborts at frame 4\\): CRASH at frame 4")
                .matcher(all.stdout()).find(), all.all());
        assertTrue(Pattern.compile("(?m)^softpipe .*  CRASH at frame 4").matcher(all.stdout()).find(), all.all());

        // Every stack's crash listed: the runs are all as known, exit 0.
        Path every = Files.writeString(dir.resolve("every.txt"), GlStacks.names().stream()
                .map(stack -> stack + " crash  # aborts at frame 4\n").collect(Collectors.joining()));
        HostProcess.Run known = run("abort:4", "--size", SIZE, "--frames", "10", "--quiet", "--gl", "available",
                "--expect", every.toString(), "--out", dir.resolve("every").toString());
        assertEquals(0, known.exit(), known.all());
    }

    // A line that is not one is exit 2 naming the file and line; a stack that is none here, a warning.
    @Test
    void aMalformedLineIsAUsageErrorAndAnUnknownStackAWarning() throws Exception {
        Path bad = Files.writeString(dir.resolve("bad.txt"), "llvmpipe pass\nllvmpipe broken  # no verdict\n");
        HostProcess.Run run = run("-", "--frames", "1", "--expect", bad.toString());
        assertEquals(2, run.exit(), run.all());
        assertEquals("orvik: --expect " + bad + ": line 2: broken is not a verdict; one of crash, timeout, fail, error,"
                + " interrupted, unchecked, pass (see --help)\n", run.stderr(), run.all());

        Path unknown = Files.writeString(dir.resolve("unknown.txt"), "nosuchgl crash\n");
        run = run("-", "--size", SIZE, "--frames", "1", "--quiet", "--expect", unknown.toString());
        assertEquals(0, run.exit(), run.all());
        assertTrue(run.stderr().startsWith("orvik: --expect " + unknown + ": line 1 names nosuchgl, which is no stack"
                + " here ("), run.all());
    }

    // A crash the first process alone meets: the retry passes, and says what came before.
    @Test
    void aRunThatPassesOnARetryIsAFlake() throws Exception {
        Path report = dir.resolve("r.jsonl");
        Path junit = dir.resolve("j.xml");
        HostProcess.Run run = run("abort-first:5", "--size", SIZE, "--frames", "10", "--quiet", "--retry", "2",
                "--report", report.toString(), "--junit", junit.toString(), "--out", dir.resolve("out").toString());
        assertEquals(0, run.exit(), run.all());
        assertTrue(run.stdout().contains("orvik: verdict: PASS (flaky: crash at frame 5, then pass), 10 frames checked"),
                run.all());
        assertTrue(Files.readString(dir.resolve("r.try-1.jsonl")).contains("\"verdict\":\"crash\""), "try 1's report");
        assertTrue(Files.readString(report).contains("\"earlier_tries\":[\"crash at frame 5\"]"), "the last try's report");
        Element flaky = (Element) junit(junit).getElementsByTagName("flakyFailure").item(0);
        assertEquals("crash at frame 5", flaky.getAttribute("message"), "JUnit's flakyFailure");
        assertEquals("verdict", ((Element) flaky.getParentNode()).getAttribute("name"));

        // --gl available retries each stack on its own; the table says which was a flake.
        Files.delete(dir.resolve("mark"));
        HostProcess.Run all = run("abort-first:5", "--size", SIZE, "--frames", "10", "--quiet", "--retry", "1",
                "--gl", "available", "--out", dir.resolve("all").toString());
        assertEquals(0, all.exit(), all.all());
        assertTrue(Pattern.compile("(?m)^llvmpipe .*  PASS \\(flaky: crash at frame 5, then pass\\)$")
                .matcher(all.stdout()).find(), all.all());
        assertTrue(Pattern.compile("(?m)^softpipe .*  PASS$").matcher(all.stdout()).find(), all.all());
    }

    // A failure on every try stays one, with each try's report kept.
    @Test
    void aRunThatFailsEveryTryFails() throws Exception {
        HostProcess.Run run = run("clear:3", "--size", SIZE, "--frames", "10", "--quiet", "--retry", "2",
                "--report", dir.resolve("r.jsonl").toString(), "--out", dir.resolve("out").toString());
        assertEquals(1, run.exit(), run.all());
        assertTrue(run.stderr().contains("orvik: --retry: try 2 of 3 came to fail at frame 3 (its report: "), run.all());
        assertTrue(Files.exists(dir.resolve("r.try-1.jsonl")) && Files.exists(dir.resolve("r.try-2.jsonl")), run.all());
        assertTrue(Files.readString(dir.resolve("r.jsonl")).contains("\"earlier_tries\":[\"fail at frame 3\","
                + "\"fail at frame 3\"]"), "the last try's report");
    }

    private HostProcess.Run run(String fault, String... args) throws Exception {
        Map<String, String> env = fault.equals("-") ? Map.of()
                : Map.of("LD_PRELOAD", System.getenv("ORVIK_GL_FAULT_LIBRARY"), "ORVIK_GL_FAULT", fault,
                        "ORVIK_GL_FAULT_MARK", dir.resolve("mark").toString());
        return new HostProcess(dir, env, List.of(), null, new ArrayList<>(List.of(args))).finish();
    }

    private static Document junit(Path file) throws Exception {
        return DocumentBuilderFactory.newInstance().newDocumentBuilder().parse(file.toFile());
    }
}
